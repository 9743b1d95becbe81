#pragma once
// A sound source of the mixer: a clip with its transport and mix settings, plus any number
// of overlapping one-shots. Voices are plain objects owned by their user (a component, a
// tool or a test); each registers itself with its mixer for its lifetime. The mixer and its
// voices belong to one thread (the one that drives the output back end), so every change
// here takes effect at the next mixed sample.
//
// An audio source component is a thin shell around one voice: it constructs the voice with
// its world's mixer, forwards clip, Play, Pause, Stop, PlayOneShot, PlayScheduled, volume,
// pitch, mute, loop, spatial blend, spatialize, reverb bypass, output group, the playing flag
// and the sample position one to one, copies its transform's world position into
// SetPosition each frame, and stops the voice while its scene object is inactive.
#include <cstdint>
#include <memory>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_panning.hpp"
#include "engine/audio/audio_playback.hpp"
#include "engine/core/vector.hpp"

namespace engine {

class AudioMixer;
class AudioMixerGroup;

class AudioVoice {
public:
    static constexpr float kMaxPitch = 8.0f;

    explicit AudioVoice(AudioMixer& mixer);
    ~AudioVoice();
    AudioVoice(const AudioVoice&) = delete;
    AudioVoice& operator=(const AudioVoice&) = delete;

    // The mixer this voice plays on; null once that mixer has been destroyed, after which
    // the voice stays silent.
    AudioMixer* Mixer() const { return mixer_; }

    // --- clip and transport ---------------------------------------------------------------
    const std::shared_ptr<AudioClip>& Clip() const { return clip_; }
    // Assigning a clip, even the same one, stops the voice's clip and rewinds it to sample 0.
    // One-shots play on.
    void SetClip(std::shared_ptr<AudioClip> clip);

    // Starts the clip from its beginning at the next mixed sample and lifts a pause. A paused
    // clip is restarted, not resumed (UnPause resumes). Without a clip nothing happens.
    void Play();
    // Starts the clip from its beginning at DSP time `dspTime` (seconds), i.e. at mixed
    // sample round(dspTime × 48000); a time already mixed starts at the next sample. Whatever
    // the clip was doing stops at once. The voice reports playing from this call on.
    void PlayScheduled(double dspTime);
    // Holds the clip and this voice's one-shots where they are. Nothing when not playing.
    // A scheduled start that falls due while paused happens at the UnPause.
    void Pause();
    // Resumes a paused voice where it was held.
    void UnPause();
    // Stops the clip and every one-shot of this voice and rewinds the clip.
    void Stop();
    // Plays `clip` once on top of whatever this voice plays, with this voice's settings scaled
    // by `volumeScale`; the voice's own clip is left alone. While the voice is paused the
    // one-shot waits with it. Dropped when the mixer's one-shot pool is full (counted in
    // AudioMixer::DroppedOneShots()).
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);

    // True while the clip plays or waits for its scheduled start, or a one-shot sounds; false
    // while paused. Mute does not change it.
    bool IsPlaying() const { return !paused_ && (main_.active || oneShots_ > 0); }
    bool IsPaused() const { return paused_; }
    // True while a Play or PlayScheduled start lies ahead of the mix.
    bool IsWaitingForStart() const;
    // Number of this voice's one-shots that are sounding or held by a pause.
    int OneShotCount() const { return oneShots_; }
    // Read head of the clip in clip samples (frames); kept while paused, 0 when stopped or
    // when the clip has played to its end.
    int TimeSamples() const { return main_.active ? main_.Frame() : 0; }
    // Moves the read head of a playing or paused clip, clamped to the clip. A stopped clip
    // stays at 0: Play always starts from the beginning.
    void SetTimeSamples(int frame);
    // Read head in seconds of the clip, with its fraction of a sample.
    double Time() const;
    // The DSP sample at which the current clip started or will start.
    std::int64_t StartSample() const { return main_.startSample; }

    // --- mix settings -----------------------------------------------------------------------
    float Volume() const { return volume_; }
    // Linear level, clamped to 0..1.
    void SetVolume(float volume);
    float Pitch() const { return pitch_; }
    // Playback-rate factor by resampling: 2 plays an octave up in half the time. The rate is
    // the size of the pitch, at most kMaxPitch; Pitch() returns the value as set.
    void SetPitch(float pitch);
    bool Mute() const { return mute_; }
    // Silent, but playback goes on.
    void SetMute(bool mute) { mute_ = mute; }
    bool Loop() const { return loop_; }
    // The clip wraps to its start instead of ending. One-shots never loop.
    void SetLoop(bool loop) { loop_ = loop; }
    float SpatialBlend() const { return spatial_.spatialBlend; }
    // 0 plays flat, 1 fully positioned; clamped to 0..1.
    void SetSpatialBlend(float blend);
    bool Spatialize() const { return spatialize_; }
    // Asks for a spatialiser plug-in; the built-in panner serves either way.
    void SetSpatialize(bool spatialize) { spatialize_ = spatialize; }
    bool BypassReverbEffects() const { return bypassReverbEffects_; }
    // Kept for reverb zones, which bypass this voice when set.
    void SetBypassReverbEffects(bool bypass) { bypassReverbEffects_ = bypass; }
    // The group this voice feeds; null routes it to the mixer's master group.
    AudioMixerGroup* OutputGroup() const { return outputGroup_; }
    // Returns false, changing nothing, when the group belongs to another mixer.
    bool SetOutputGroup(AudioMixerGroup* group);

    // World position of the sound, used as far as the spatial blend asks for it.
    Vector3 Position() const { return spatial_.position; }
    void SetPosition(Vector3 position) { spatial_.position = position; }
    float MinDistance() const { return spatial_.minDistance; }
    float MaxDistance() const { return spatial_.maxDistance; }
    // Full level inside `minDistance`, falling as minDistance / distance up to `maxDistance`.
    void SetDistanceRange(float minDistance, float maxDistance);

private:
    friend class AudioMixer;
    void StartAt(std::int64_t sample);

    AudioMixer* mixer_;
    std::shared_ptr<AudioClip> clip_;
    AudioPlayback main_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool mute_ = false;
    bool loop_ = false;
    bool spatialize_ = false;
    bool bypassReverbEffects_ = false;
    bool paused_ = false;
    AudioSpatialSettings spatial_;
    AudioMixerGroup* outputGroup_ = nullptr;
    int oneShots_ = 0;       // one-shots of this voice in the mixer's pool
    AudioVoiceGains gains_;  // worked out by the mixer once per block
    bool mixed_ = true;      // among the voices the mixer renders in this block
};

}  // namespace engine
