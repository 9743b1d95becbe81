#pragma once
// A sound on a scene object: the component face of one AudioVoice. Its settings are the
// serialized fields below; the operations forward to the voice one to one. The voice is made
// when the component is created (its object's first activation) and freed when it is
// destroyed; while the object is inactive or the component disabled the source is stopped and
// cannot play. Every frame the audio system moves the voice to the transform's world position.
#include <cstdint>
#include <memory>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_event_log.hpp"
#include "engine/audio/audio_mixer_group_asset.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

class AudioSystem;
class AudioVoice;

class AudioSource : public Component {
public:
    static constexpr const char* kTypeName = "AudioSource";
    static constexpr const char* kDescription = "Plays a clip or one-shots through the mixer, 2-D or placed in the world.";

    AudioSource();
    ~AudioSource() override;

    // --- clip and transport ---------------------------------------------------------------
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // Assigning a clip, even the same one, stops it and rewinds to sample 0; one-shots play on.
    void SetClip(std::shared_ptr<AudioClip> clip);

    // Starts the clip from its beginning (a paused clip restarts; UnPause resumes).
    void Play();
    // Starts the clip from its beginning at DSP time `dspTime` (AudioSettings::dspTime); the
    // source reports playing from this call on.
    void PlayScheduled(double dspTime);
    void Pause();
    void UnPause();
    // Stops the clip and this source's one-shots.
    void Stop();
    // Plays `clip` once, overlapping whatever this source plays, without changing clip().
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);

    // True from Play until a clip without looping ends, while a scheduled start waits, and
    // while a one-shot sounds; false while paused, stopped or inactive. Mute leaves it alone.
    bool isPlaying() const;
    // The clip's name, empty without a clip (for traces).
    std::string clipName() const { return clip_ ? clip_->Name() : std::string(); }
    bool isPaused() const;
    // Read head in clip samples; held while paused, 0 when stopped.
    int timeSamples() const;
    void SetTimeSamples(int samples);
    // Read head in seconds of the clip.
    double playbackTime() const;
    void SetPlaybackTime(double seconds);

    // --- settings ---------------------------------------------------------------------------
    // Play when enabled (at creation and at every later enable).
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    bool mute() const { return mute_; }
    void SetMute(bool mute);
    // 0..1, clamped.
    float volume() const { return volume_; }
    void SetVolume(float volume);
    // Playback-rate factor: 2 is an octave up in half the time.
    float pitch() const { return pitch_; }
    void SetPitch(float pitch);
    // 0 flat, 1 fully positioned; clamped.
    float spatialBlend() const { return spatialBlend_; }
    void SetSpatialBlend(float blend);
    bool spatialize() const { return spatialize_; }
    void SetSpatialize(bool spatialize);
    bool bypassReverbEffects() const { return bypassReverbEffects_; }
    void SetBypassReverbEffects(bool bypass);
    // Null routes to the master group.
    const std::shared_ptr<AudioMixerGroupAsset>& outputAudioMixerGroup() const { return outputAudioMixerGroup_; }
    void SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroupAsset> group);
    float minDistance() const { return minDistance_; }
    void SetMinDistance(float distance);
    float maxDistance() const { return maxDistance_; }
    void SetMaxDistance(float distance);

    // The voice behind this source; null before creation and after destruction.
    const AudioVoice* voice() const { return voice_.get(); }

    static void Reflect(Reflector<AudioSource>& r);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    // Copies every setting to the voice.
    void ApplySettings();
    void ApplyDistances();
    void ApplyGroup();
    // True when the source may play now; warns when it may not.
    bool CanPlay(const char* operation);
    void Record(AudioEventKind kind, std::shared_ptr<const AudioClip> clip = {}, float volumeScale = 1.0f);

    std::shared_ptr<AudioClip> clip_;
    bool playOnAwake_ = true;
    bool loop_ = false;
    bool mute_ = false;
    float volume_ = 1;
    float pitch_ = 1;
    float spatialBlend_ = 0;
    bool spatialize_ = false;
    bool bypassReverbEffects_ = false;
    std::shared_ptr<AudioMixerGroupAsset> outputAudioMixerGroup_;
    float minDistance_ = 1;
    float maxDistance_ = 500;

    AudioSystem* system_ = nullptr;
    std::unique_ptr<AudioVoice> voice_;
    int liveIndex_ = -1;  // place in the system's list of live sources
};

}  // namespace engine
