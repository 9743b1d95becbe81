#pragma once
// The world's audio service: one mixer, one output back end and the bookkeeping that ties
// audio sources and the listener to the scene. It is made on first use
// (world.system<AudioSystem>()), with the headless back end, which at the end of every frame
// mixes up to the world's clock: the DSP clock is the world time since the system was made,
// counted in whole microseconds, so a 0.02 s frame is exactly 960 samples. A windowed
// program switches to the device with UseSdlOutput(). At the end of each frame, in this order: the listener's pose
// and every live source's position are copied from their transforms, the back end mixes,
// and the frame's report is closed.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_event_log.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/null_audio_output.hpp"
#include "engine/scene/world_system.hpp"

namespace engine {

class AudioListener;
class AudioOutput;
class AudioSource;
struct AudioMixerGroupAsset;

class AudioSystem final : public WorldSystem {
public:
    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    AudioMixer& mixer() { return *mixer_; }
    // Seconds and samples of audio mixed so far.
    double dspTime() const { return mixer_->DspTime(); }
    std::int64_t dspSamples() const { return mixer_->SamplesMixed(); }

    // --- back ends ------------------------------------------------------------------------
    // Plays on the default sound device. On failure keeps the current back end, logs a
    // warning and returns false with the reason in `error` when given.
    bool UseSdlOutput(std::string* error = nullptr);
    // Back to the headless back end (the default).
    void UseNullOutput();
    bool usingSdlOutput() const { return usingSdl_; }
    // Receives every block the headless back end mixes (interleaved stereo, 48 kHz).
    void SetHeadlessSink(NullAudioOutput::Sink sink);

    // --- mixer groups ---------------------------------------------------------------------
    // The group of that name, made under `parent` (the master group when empty or unknown)
    // when there is none yet. "Master" and "" name the master group.
    AudioMixerGroup& Group(const std::string& name, const std::string& parent = {});
    // The group a data asset names, made with its parent chain, volume and mute on first use.
    AudioMixerGroup& GroupFor(const AudioMixerGroupAsset& asset);

    // --- what was heard -------------------------------------------------------------------
    // The report of the last mixed frame.
    const AudioFrameReport& lastFrame() const { return last_; }
    // Counts since the system was made.
    const AudioTotals& totals() const { return totals_; }
    // Live sources (on active objects, enabled).
    const std::vector<AudioSource*>& liveSources() const { return live_; }
    // The listener in use, or null.
    AudioListener* activeListener() const { return listeners_.empty() ? nullptr : listeners_.front(); }

    void OnFrameEnd() override;

private:
    friend class AudioSource;
    friend class AudioListener;
    void AddLive(AudioSource& source);
    void RemoveLive(AudioSource& source);
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);
    void Record(const AudioEvent& event);
    void OnHeadlessBlock(std::span<const float> block);
    AudioMixerGroup& GroupFor(const AudioMixerGroupAsset& asset, int depth);
    // Sorts the live sources by the root object above them, for the parallel pose reads.
    void GroupByRoot();

    std::unique_ptr<AudioMixer> mixer_;
    std::unique_ptr<AudioOutput> output_;
    NullAudioOutput* headless_ = nullptr;  // output_ when it is the headless back end
    std::int64_t headlessBaseMicros_ = 0;  // world time and DSP clock when it took over
    std::int64_t headlessBaseSamples_ = 0;
    bool usingSdl_ = false;
    NullAudioOutput::Sink userSink_;
    std::vector<AudioSource*> live_;
    // The live sources with those under one root object next to each other, and where each
    // root's run starts (then the end): the world poses of different roots' sources are worked
    // out in parallel, and no two threads touch one hierarchy.
    std::vector<AudioSource*> byRoot_;
    std::vector<int> rootStart_;
    std::vector<std::pair<std::uint64_t, AudioSource*>> rootScratch_;
    bool groupsDirty_ = true;
    std::uint64_t groupsVersion_ = 0;  // the world's structure version they were made at
    std::vector<AudioListener*> listeners_;
    AudioFrameReport current_;
    AudioFrameReport last_;
    AudioTotals totals_;
};

}  // namespace engine
