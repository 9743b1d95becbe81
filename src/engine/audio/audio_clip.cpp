#include "engine/audio/audio_clip.hpp"

#include <algorithm>

namespace engine {

AudioClip::AudioClip(std::string name, int samples, int channels, int frequency)
    : name_(std::move(name)),
      samples_(samples),
      channels_(channels),
      frequency_(frequency),
      data_(static_cast<std::size_t>(samples) * static_cast<std::size_t>(channels), 0.0f) {}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int samples, int channels, int frequency) {
    if (samples < 1 || channels < 1 || channels > kMaxChannels || frequency < kMinFrequency ||
        frequency > kMaxFrequency)
        return nullptr;
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), samples, channels, frequency));
}

bool AudioClip::SetData(std::span<const float> interleaved, int offsetSamples) {
    const std::size_t ch = static_cast<std::size_t>(channels_);
    if (offsetSamples < 0 || interleaved.size() % ch != 0) return false;
    const std::size_t start = static_cast<std::size_t>(offsetSamples) * ch;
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
