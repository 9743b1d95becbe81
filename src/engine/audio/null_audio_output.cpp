#include "engine/audio/null_audio_output.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_format.hpp"
#include "engine/audio/audio_mixer.hpp"

namespace engine {

NullAudioOutput::NullAudioOutput(AudioMixer& mixer, Sink sink)
    : mixer_(mixer), sink_(std::move(sink)), block_(static_cast<std::size_t>(kBlockFrames) * kAudioChannels) {}

void NullAudioOutput::Update(double elapsedSeconds) {
    if (!std::isfinite(elapsedSeconds) || elapsedSeconds <= 0) return;
    pendingSamples_ += elapsedSeconds * kAudioSampleRate;
    // A frame time such as 1/60 s lands a hair below a whole number of samples; the tolerance
    // keeps that from costing a sample now and adding one a frame later.
    constexpr double kTolerance = 1e-6;
    const double whole = std::floor(pendingSamples_ + kTolerance);
    pendingSamples_ = std::max(0.0, pendingSamples_ - whole);
    MixSamples(static_cast<std::int64_t>(whole));
}

void NullAudioOutput::MixSamples(std::int64_t samples) {
    while (samples > 0) {
        const int frames = static_cast<int>(std::min<std::int64_t>(samples, kBlockFrames));
        std::span<float> block(block_.data(), static_cast<std::size_t>(frames) * kAudioChannels);
        mixer_.Mix(block);
        if (sink_) sink_(block);
        samples -= frames;
    }
}

}  // namespace engine
