#pragma once
// The headless back end: mixes exactly as many samples as the frame time covers and hands
// them to an optional sink instead of a device. Driven by the world's fixed frame time it is
// fully deterministic, so tests and headless runs can assert on DSP times and sample
// positions exactly.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/audio/audio_output.hpp"

namespace engine {

class AudioMixer;

class NullAudioOutput final : public AudioOutput {
public:
    // Receives each mixed block: interleaved stereo at 48 kHz, valid during the call only.
    using Sink = std::function<void(std::span<const float>)>;

    explicit NullAudioOutput(AudioMixer& mixer, Sink sink = {});

    // Advances the DSP clock by the samples `elapsedSeconds` covers. The fraction of a sample
    // left over is carried to the next frame, so the clock never drifts from the frame time;
    // negative or non-finite times count as 0.
    void Update(double elapsedSeconds) override;
    // Mixes exactly `samples` stereo frames.
    void MixSamples(std::int64_t samples);

    void SetSink(Sink sink) { sink_ = std::move(sink); }

private:
    static constexpr int kBlockFrames = 1024;

    AudioMixer& mixer_;
    Sink sink_;
    double pendingSamples_ = 0;  // fraction of a sample not yet mixed
    std::vector<float> block_;
};

}  // namespace engine
