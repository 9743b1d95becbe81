#pragma once
// The software mixer: sums every registered voice into 48 kHz interleaved stereo float. Its
// DSP clock is the count of samples it has mixed, so a scheduled start is sample-exact and
// the clock never drifts from the audio. The mixer belongs to one thread: an output back end
// calls Mix from the thread that also drives the voices, so it takes no locks.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/audio_format.hpp"
#include "engine/audio/audio_listener_pose.hpp"
#include "engine/audio/audio_mixer_group.hpp"
#include "engine/audio/audio_playback.hpp"

namespace engine {

class AudioVoice;
struct AudioVoiceGains;

struct AudioMixerSettings {
    int maxOneShots = 128;      // pool of overlapping one-shots, shared by all voices
    int expectedVoices = 256;   // voices that register without the mixer reallocating
    // Voices whose clip is mixed in a block: the loudest ones at the block's start (ties to
    // the earlier registered). The others play on silently, their read heads moving, so they
    // come back in step when they are among the loudest again. One-shots have their own pool.
    int maxMixedVoices = 64;
};

class AudioMixer {
public:
    explicit AudioMixer(AudioMixerSettings settings = {});
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Mixes `out.size() / 2` stereo frames (a trailing odd float is zeroed) and advances the
    // DSP clock by as many samples. Allocates nothing.
    void Mix(std::span<float> out);

    // Samples (stereo frames) mixed so far.
    std::int64_t SamplesMixed() const { return samplesMixed_; }
    // Seconds of mixed audio: SamplesMixed() / 48000.
    double DspTime() const { return DspSamplesToTime(samplesMixed_); }
    // The DSP sample of a DSP time: round(dspTime × 48000); 0 for a time that is not finite.
    static std::int64_t DspTimeToSample(double dspTime);

    // The root of the group tree; its volume is the master volume.
    AudioMixerGroup& Master() { return *groups_.front(); }
    // A new group feeding `parent` (the master group when null or not of this mixer).
    // Groups live as long as the mixer.
    AudioMixerGroup& CreateGroup(std::string name, AudioMixerGroup* parent = nullptr);
    // The first group of that name, or null.
    AudioMixerGroup* FindGroup(const std::string& name) const;

    const AudioListenerPose& Listener() const { return listener_; }
    void SetListener(const AudioListenerPose& pose) { listener_ = pose; }

    int VoiceCount() const { return static_cast<int>(voices_.size()); }
    int ActiveOneShots() const { return activeOneShots_; }
    std::int64_t DroppedOneShots() const { return droppedOneShots_; }

private:
    friend class AudioVoice;
    // Longest stretch mixed in one go; keeps the read-head arithmetic far from overflow.
    static constexpr int kChunkFrames = 4096;

    void Register(AudioVoice* voice);
    void Unregister(AudioVoice* voice);
    void StartOneShot(AudioVoice* owner, std::shared_ptr<const AudioClip> clip, float volumeScale);
    void StopOneShots(AudioVoice* owner);

    void MixChunk(float* out, int frames);
    // Marks which playing voices are mixed in this block (see maxMixedVoices).
    void ChooseMixedVoices();
    void UpdateGains(AudioVoice& voice) const;
    // Adds one playback into `frames` stereo frames starting at DSP sample `chunkStart`.
    // Returns false when a clip without looping has played to its end.
    static bool Render(AudioPlayback& playback, const AudioVoiceGains& gains, float volumeScale,
                       std::uint64_t step, bool loop, std::int64_t chunkStart, float* out, int frames);

    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    std::vector<AudioVoice*> voices_;
    struct Loudness {
        float level;
        int voice;  // index in voices_
    };
    std::vector<Loudness> loudness_;  // scratch of ChooseMixedVoices, as large as voices_
    int maxMixedVoices_;
    std::vector<AudioPlayback> oneShots_;
    int activeOneShots_ = 0;
    std::int64_t droppedOneShots_ = 0;
    std::int64_t samplesMixed_ = 0;
    AudioListenerPose listener_;
};

// Read-head step per mixed sample, 32.32 fixed point, for a clip at `clipFrequency` Hz
// played at rate `pitch` (its size, capped at AudioVoice::kMaxPitch).
std::uint64_t PlaybackStep(float pitch, int clipFrequency);

}  // namespace engine
