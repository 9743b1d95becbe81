#pragma once
// A clip of float PCM: interleaved frames, one float per channel per frame, at its own sample
// rate. Clips are immutable in length once made; their samples can be rewritten from code.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    static constexpr const char* kTypeName = "AudioClip";
    static constexpr int kMaxChannels = 8;
    static constexpr int kMinFrequency = 1000;    // Hz
    static constexpr int kMaxFrequency = 384000;  // Hz

    // A silent clip of `samples` frames. Returns null when a parameter is out of range
    // (samples < 1, channels outside 1..8, frequency outside 1 kHz..384 kHz).
    static std::shared_ptr<AudioClip> Create(std::string name, int samples, int channels, int frequency);
    // A clip that takes these interleaved samples over (a decoder's output, without a copy).
    // Null as above, or when the samples are not a whole number of frames.
    static std::shared_ptr<AudioClip> Adopt(std::string name, std::vector<float> interleaved, int channels, int frequency);

    const std::string& Name() const { return name_; }
    // Length in frames ("samples per channel").
    int Samples() const { return samples_; }
    int Channels() const { return channels_; }
    // Sample rate in Hz.
    int Frequency() const { return frequency_; }
    // Length in seconds.
    double Length() const { return static_cast<double>(samples_) / frequency_; }

    // Interleaved samples, Samples() × Channels() floats.
    std::span<const float> Data() const { return data_; }
    // Copies interleaved samples in from frame `offsetSamples`. Returns false, changing
    // nothing, when the data does not fit or is not a whole number of frames.
    bool SetData(std::span<const float> interleaved, int offsetSamples = 0);
    // Copies interleaved samples out from frame `offsetSamples`; false when out of range.
    bool GetData(std::span<float> interleaved, int offsetSamples = 0) const;

    // One channel of one frame, unchecked: callers stay inside Samples() × Channels().
    float Sample(int frame, int channel) const {
        return data_[static_cast<std::size_t>(frame) * static_cast<std::size_t>(channels_) +
                     static_cast<std::size_t>(channel)];
    }

private:
    AudioClip(std::string name, int samples, int channels, int frequency, std::vector<float> data);

    std::string name_;
    int samples_ = 0;
    int channels_ = 0;
    int frequency_ = 0;
    std::vector<float> data_;
};

}  // namespace engine
