#pragma once
// Small clip makers and a capturing null output for the audio tests.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/null_audio_output.hpp"

namespace audio_test {

// A mono clip whose every sample is `value`.
inline std::shared_ptr<engine::AudioClip> ConstantClip(int frames, float value, int frequency = 48000,
                                                       std::string name = "constant") {
    auto clip = engine::AudioClip::Create(std::move(name), frames, 1, frequency);
    std::vector<float> data(static_cast<std::size_t>(frames), value);
    clip->SetData(data);
    return clip;
}

// A mono clip whose sample i is (i + 1) / 65536, so every output sample tells which clip
// sample it came from (exactly, as long as frames < 2^24).
inline std::shared_ptr<engine::AudioClip> RampClip(int frames, int frequency = 48000) {
    auto clip = engine::AudioClip::Create("ramp", frames, 1, frequency);
    std::vector<float> data(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) data[static_cast<std::size_t>(i)] = static_cast<float>(i + 1) / 65536.0f;
    clip->SetData(data);
    return clip;
}

// The clip sample index a ramp clip output value stands for (−1 for silence).
inline int RampIndex(float value) { return static_cast<int>(value * 65536.0f + 0.5f) - 1; }

// A mixer with a null output that records every mixed sample (left and right separately).
struct CapturedMix {
    engine::AudioMixer mixer;
    engine::NullAudioOutput output{mixer};
    std::vector<float> left, right;

    explicit CapturedMix(engine::AudioMixerSettings settings = {}) : mixer(settings) {
        output.SetSink([this](std::span<const float> block) {
            for (std::size_t i = 0; i + 1 < block.size(); i += 2) {
                left.push_back(block[i]);
                right.push_back(block[i + 1]);
            }
        });
    }
    void Mix(std::int64_t samples) { output.MixSamples(samples); }
    // Index of the first sample whose left value is not 0, or −1.
    std::int64_t FirstSound() const {
        for (std::size_t i = 0; i < left.size(); ++i)
            if (left[i] != 0.0f) return static_cast<std::int64_t>(i);
        return -1;
    }
    // Index one past the last sample whose left value is not 0.
    std::int64_t EndOfSound() const {
        for (std::size_t i = left.size(); i > 0; --i)
            if (left[i - 1] != 0.0f) return static_cast<std::int64_t>(i);
        return 0;
    }
};

}  // namespace audio_test
