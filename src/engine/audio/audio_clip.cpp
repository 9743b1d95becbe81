/*
 * Builds clips and copies samples in and out of them. Both factories check the layout before
 * constructing and return null on a bad one, so a clip that exists has at least one frame and one
 * channel. SetData and GetData share the same range test and work in whole frames.
 */
#include "engine/audio/audio_clip.hpp"

#include <algorithm>
#include <limits>

namespace engine {

AudioClip::AudioClip(std::string name, int samples, int channels, int frequency, std::vector<float> data)
    : name_(std::move(name)), samples_(samples), channels_(channels), frequency_(frequency), data_(std::move(data)) {}

namespace {

// The count is a long long so that Adopt can test a vector's length before narrowing it to int.
bool ValidLayout(long long samples, int channels, int frequency) {
    return samples >= 1 && samples <= std::numeric_limits<int>::max() && channels >= 1 &&
           channels <= AudioClip::kMaxChannels && frequency >= AudioClip::kMinFrequency &&
           frequency <= AudioClip::kMaxFrequency;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int samples, int channels, int frequency) {
    if (!ValidLayout(samples, channels, frequency)) return nullptr;
    std::vector<float> silence(static_cast<std::size_t>(samples) * static_cast<std::size_t>(channels), 0.0f);
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), samples, channels, frequency, std::move(silence)));
}

std::shared_ptr<AudioClip> AudioClip::Adopt(std::string name, std::vector<float> interleaved, int channels, int frequency) {
    // The channel count is tested first because it is the divisor. Six floats in two channels make
    // three frames; seven are refused.
    if (channels < 1 || interleaved.size() % static_cast<std::size_t>(channels) != 0) return nullptr;
    const auto samples = static_cast<long long>(interleaved.size() / static_cast<std::size_t>(channels));
    if (!ValidLayout(samples, channels, frequency)) return nullptr;
    return std::shared_ptr<AudioClip>(
        new AudioClip(std::move(name), static_cast<int>(samples), channels, frequency, std::move(interleaved)));
}

bool AudioClip::SetData(std::span<const float> interleaved, int offsetSamples) {
    const std::size_t ch = static_cast<std::size_t>(channels_);
    if (offsetSamples < 0 || interleaved.size() % ch != 0) return false;
    const std::size_t start = static_cast<std::size_t>(offsetSamples) * ch;
    // Testing start first keeps the unsigned subtraction from wrapping. In a stereo clip of 10
    // frames (20 floats), offset 8 gives start 16 and leaves room for 4 floats; offset 10 accepts
    // only an empty span.
    if (start > data_.size() || interleaved.size() > data_.size() - start) return false;
    std::copy(interleaved.begin(), interleaved.end(), data_.begin() + static_cast<std::ptrdiff_t>(start));
    return true;
}

bool AudioClip::GetData(std::span<float> interleaved, int offsetSamples) const {
    const std::size_t ch = static_cast<std::size_t>(channels_);
    if (offsetSamples < 0 || interleaved.size() % ch != 0) return false;
    const std::size_t start = static_cast<std::size_t>(offsetSamples) * ch;
    if (start > data_.size() || interleaved.size() > data_.size() - start) return false;
    std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(start), interleaved.size(), interleaved.begin());
    return true;
}

}  // namespace engine
