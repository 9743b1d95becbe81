/*
 * Holds a sound's settings and passes them to an AudioVoice that exists from OnCreate to
 * OnDestroy. Setters store the value first and forward it only when there is a voice, so settings
 * made earlier reach it through ApplySettings. Transport calls drive the voice and then record an
 * event with the audio system. Enabling puts the source on the system's live list, and disabling
 * takes it off and stops the voice.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/audio_voice.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"

namespace engine {

// Defined here because unique_ptr needs the complete AudioVoice type to destroy it, and the header
// only declares that class.
AudioSource::AudioSource() = default;
AudioSource::~AudioSource() = default;

void AudioSource::Reflect(Reflector<AudioSource>& r) {
    r.Field("clip", &AudioSource::clip_)
        .Field("playOnAwake", &AudioSource::playOnAwake_)
        .Field("loop", &AudioSource::loop_)
        .Field("mute", &AudioSource::mute_)
        .Field("volume", &AudioSource::volume_)
        .Field("pitch", &AudioSource::pitch_)
        .Field("spatialBlend", &AudioSource::spatialBlend_)
        .Field("spatialize", &AudioSource::spatialize_)
        .Field("bypassReverbEffects", &AudioSource::bypassReverbEffects_)
        .Field("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup_)
        .Field("minDistance", &AudioSource::minDistance_)
        .Field("maxDistance", &AudioSource::maxDistance_)
        .Derived("isPlaying", &AudioSource::isPlaying)
        .Derived("clipName", &AudioSource::clipName)
        .Operation("Play", &AudioSource::Play)
        .Operation("Pause", &AudioSource::Pause)
        .Operation("UnPause", &AudioSource::UnPause)
        .Operation("Stop", &AudioSource::Stop);
}

// --- lifecycle ----------------------------------------------------------------------------

void AudioSource::OnCreate() {
    system_ = &world().system<AudioSystem>();
    // The voice is built on the system's mixer, so system_ comes first; ApplySettings comes last
    // because it uses the voice without a null check.
    voice_ = std::make_unique<AudioVoice>(system_->mixer());
    ApplySettings();
}

void AudioSource::OnEnable() {
    if (!system_) return;
    system_->AddLive(*this);
    // Placed before Play, so a sound that starts on enable does not begin at an outdated position.
    voice_->SetPosition(transform().position());
    if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() {
    if (!system_) return;
    system_->RemoveLive(*this);
    // Stops the voice directly instead of through Stop(), so no Stop event is recorded here.
    if (voice_) voice_->Stop();
}

void AudioSource::OnDestroy() {
    // Leaves the live list before the voice is freed, so the system does not keep a listed source
    // whose voice is gone.
    if (system_) system_->RemoveLive(*this);
    voice_.reset();
}

void AudioSource::ApplySettings() {
    // Values from a scene file or template arrive without the setters' clamping.
    volume_ = std::clamp(std::isfinite(volume_) ? volume_ : 0.0f, 0.0f, 1.0f);
    // The finite test comes first because std::clamp lets NaN through. A stored 1.5 becomes 1 and
    // NaN becomes 0.
    spatialBlend_ = std::clamp(std::isfinite(spatialBlend_) ? spatialBlend_ : 0.0f, 0.0f, 1.0f);
    if (!std::isfinite(pitch_)) pitch_ = 1;
    voice_->SetClip(clip_);
    voice_->SetLoop(loop_);
    voice_->SetMute(mute_);
    voice_->SetVolume(volume_);
    voice_->SetPitch(pitch_);
    voice_->SetSpatialBlend(spatialBlend_);
    voice_->SetSpatialize(spatialize_);
    voice_->SetBypassReverbEffects(bypassReverbEffects_);
    ApplyDistances();
    ApplyGroup();
}

void AudioSource::ApplyDistances() {
    if (voice_) voice_->SetDistanceRange(minDistance_, maxDistance_);
}

void AudioSource::ApplyGroup() {
    if (!voice_) return;
    // A null group pointer stands for the master group. The voice check above also protects
    // system_, which is set before the voice is made.
    voice_->SetOutputGroup(outputAudioMixerGroup_ ? &system_->GroupFor(*outputAudioMixerGroup_) : nullptr);
}

bool AudioSource::CanPlay(const char* operation) {
    if (isActiveAndEnabled() && voice_) return true;
    log().Warning(std::string(operation) + ": the audio source on \"" + sceneObject().name() +
                  "\" is disabled or its object is inactive, so it cannot play");
    return false;
}

// Call this after the voice operation: for Play and PlayScheduled the start sample is read back
// from the voice, while other kinds use the current DSP sample for both fields.
void AudioSource::Record(AudioEventKind kind, std::shared_ptr<const AudioClip> clip, float volumeScale) {
    AudioEvent e;
    e.kind = kind;
    e.objectId = sceneObject().id();
    e.clip = std::move(clip);
    e.dspSample = system_->dspSamples();
    e.startSample = (kind == AudioEventKind::Play || kind == AudioEventKind::PlayScheduled) ? voice_->StartSample()
                                                                                          : e.dspSample;
    e.volumeScale = volumeScale;
    system_->Record(e);
}

// --- transport ----------------------------------------------------------------------------

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    clip_ = std::move(clip);
    if (voice_) voice_->SetClip(clip_);
}

void AudioSource::Play() {
    // CanPlay runs first, so a source that is not active warns even without a clip, while a
    // missing clip alone returns silently.
    if (!CanPlay("Play") || !clip_) return;
    voice_->Play();
    Record(AudioEventKind::Play, clip_);
}

void AudioSource::PlayScheduled(double dspTime) {
    if (!CanPlay("PlayScheduled") || !clip_) return;
    voice_->PlayScheduled(dspTime);
    Record(AudioEventKind::PlayScheduled, clip_);
}

void AudioSource::Pause() {
    // Asks the voice, not isPlaying(), and records nothing when there was nothing to pause.
    if (!voice_ || !voice_->IsPlaying()) return;
    voice_->Pause();
    Record(AudioEventKind::Pause);
}

void AudioSource::UnPause() {
    // Unlike Play, this gives no warning when the source is inactive; the voice simply stays
    // paused.
    if (!voice_ || !voice_->IsPaused() || !isActiveAndEnabled()) return;
    voice_->UnPause();
    Record(AudioEventKind::UnPause);
}

void AudioSource::Stop() {
    if (!voice_) return;
    voice_->Stop();
    // Recorded even when nothing was playing, so a Stop event does not prove that a sound was cut
    // off.
    Record(AudioEventKind::Stop);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip) {
        log().Warning("PlayOneShot was called on the audio source on \"" + sceneObject().name() + "\" without a clip");
        return;
    }
    if (!CanPlay("PlayOneShot")) return;
    // Keeps a second reference for the event, since clip itself is moved into the voice on the
    // next line.
    std::shared_ptr<const AudioClip> played = clip;
    voice_->PlayOneShot(std::move(clip), volumeScale);
    Record(AudioEventKind::PlayOneShot, std::move(played), volumeScale);
}

bool AudioSource::isPlaying() const { return voice_ && isActiveAndEnabled() && voice_->IsPlaying(); }
bool AudioSource::isPaused() const { return voice_ && voice_->IsPaused(); }
int AudioSource::timeSamples() const { return voice_ ? voice_->TimeSamples() : 0; }
void AudioSource::SetTimeSamples(int samples) {
    if (voice_) voice_->SetTimeSamples(samples);
}
double AudioSource::playbackTime() const { return voice_ ? voice_->Time() : 0.0; }
void AudioSource::SetPlaybackTime(double seconds) {
    if (!voice_ || !clip_ || !std::isfinite(seconds)) return;
    // Clamping to the clip's length precedes the conversion to frames, so negative times land on
    // frame 0. At 44100 Hz, 1.5 seconds becomes frame 66150.
    const double frames = std::clamp(seconds, 0.0, clip_->Length()) * clip_->Frequency();
    voice_->SetTimeSamples(static_cast<int>(std::floor(frames)));
}

// --- settings -----------------------------------------------------------------------------

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    if (voice_) voice_->SetLoop(loop);
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    if (voice_) voice_->SetMute(mute);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    if (voice_) voice_->SetVolume(volume_);
}

void AudioSource::SetPitch(float pitch) {
    // A pitch that is not finite is ignored and the old one kept, whereas such a volume or blend
    // becomes 0. Finite values are stored as given, negative ones included.
    if (!std::isfinite(pitch)) return;
    pitch_ = pitch;
    if (voice_) voice_->SetPitch(pitch);
}

void AudioSource::SetSpatialBlend(float blend) {
    spatialBlend_ = std::clamp(std::isfinite(blend) ? blend : 0.0f, 0.0f, 1.0f);
    if (voice_) voice_->SetSpatialBlend(spatialBlend_);
}

void AudioSource::SetSpatialize(bool spatialize) {
    spatialize_ = spatialize;
    if (voice_) voice_->SetSpatialize(spatialize);
}

void AudioSource::SetBypassReverbEffects(bool bypass) {
    bypassReverbEffects_ = bypass;
    if (voice_) voice_->SetBypassReverbEffects(bypass);
}

void AudioSource::SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroupAsset> group) {
    outputAudioMixerGroup_ = std::move(group);
    ApplyGroup();
}

void AudioSource::SetMinDistance(float distance) {
    // Neither distance is checked against the other here, so they can be set in any order;
    // DistanceAttenuation raises a maximum that lies below the minimum.
    minDistance_ = distance;
    ApplyDistances();
}

void AudioSource::SetMaxDistance(float distance) {
    maxDistance_ = distance;
    ApplyDistances();
}

}  // namespace engine
