/*
 * Holds the playback state the mixer reads for one sound source: its clip, read head, pause flag
 * and mix settings. Play and PlayScheduled both end in StartAt, which sets up main_, while
 * one-shots are handed to the mixer's pool under this voice's pointer.
 */
#include "engine/audio/audio_voice.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_mixer.hpp"
#include "engine/core/mathf.hpp"

namespace engine {

AudioVoice::AudioVoice(AudioMixer& mixer) : mixer_(&mixer) { mixer.Register(this); }

// One-shots refer to this voice as their owner, so they are stopped before it leaves the mixer.
AudioVoice::~AudioVoice() {
    if (!mixer_) return;
    mixer_->StopOneShots(this);
    mixer_->Unregister(this);
}

void AudioVoice::SetClip(std::shared_ptr<AudioClip> clip) {
    clip_ = std::move(clip);
    main_.active = false;
    main_.position = 0;
    main_.clip.reset();
    // Held one-shots keep the pause alive across a clip change.
    if (oneShots_ == 0) paused_ = false;  // nothing left to hold
}

void AudioVoice::Play() {
    if (mixer_) StartAt(mixer_->SamplesMixed());
}

void AudioVoice::PlayScheduled(double dspTime) {
    if (mixer_) StartAt(std::max(AudioMixer::DspTimeToSample(dspTime), mixer_->SamplesMixed()));
}

void AudioVoice::StartAt(std::int64_t sample) {
    if (!clip_) return;
    // Playback keeps its own reference to the clip beside clip_.
    main_.clip = clip_;
    main_.position = 0;
    main_.startSample = sample;
    main_.volumeScale = 1.0f;
    main_.active = true;
    main_.owner = this;
    paused_ = false;
}

void AudioVoice::Pause() {
    if (IsPlaying()) paused_ = true;
}

void AudioVoice::UnPause() { paused_ = false; }

void AudioVoice::Stop() {
    main_.active = false;
    main_.position = 0;
    main_.clip.reset();
    paused_ = false;
    if (mixer_) mixer_->StopOneShots(this);
}

void AudioVoice::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!mixer_ || !clip) return;
    mixer_->StartOneShot(this, std::move(clip), std::max(volumeScale, 0.0f));
}

bool AudioVoice::IsWaitingForStart() const {
    return mixer_ && main_.active && main_.startSample > mixer_->SamplesMixed();
}

void AudioVoice::SetTimeSamples(int frame) {
    if (!main_.active || !main_.clip) return;
    const int last = main_.clip->Samples() - 1;
    // The read head is fixed point, so a seek clears its fraction. In a 50-sample clip, frame 100
    // lands on 49.
    main_.position = static_cast<std::uint64_t>(std::clamp(frame, 0, last)) << AudioPlayback::kFractionBits;
}

double AudioVoice::Time() const {
    if (!main_.active || !main_.clip) return 0.0;
    return static_cast<double>(main_.position) / static_cast<double>(AudioPlayback::kOne) /
           main_.clip->Frequency();
}

void AudioVoice::SetVolume(float volume) { volume_ = std::isnan(volume) ? 0.0f : mathf::Clamp01(volume); }

void AudioVoice::SetPitch(float pitch) { pitch_ = std::isfinite(pitch) ? pitch : 0.0f; }

void AudioVoice::SetSpatialBlend(float blend) {
    spatial_.spatialBlend = std::isnan(blend) ? 0.0f : mathf::Clamp01(blend);
}

bool AudioVoice::SetOutputGroup(AudioMixerGroup* group) {
    // Null is accepted even after the mixer is gone; a real group is then refused.
    if (group && (!mixer_ || &group->Mixer() != mixer_)) return false;
    outputGroup_ = group;
    return true;
}

void AudioVoice::SetDistanceRange(float minDistance, float maxDistance) {
    // The minimum is settled first because the maximum may not fall below it: (5, 2) is stored as
    // 5 and 5.
    spatial_.minDistance = std::max(minDistance, 0.0f);
    spatial_.maxDistance = std::max(maxDistance, spatial_.minDistance);
}

}  // namespace engine
