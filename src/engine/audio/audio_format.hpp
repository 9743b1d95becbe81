#pragma once
// The mixer's fixed output format. Every back end converts from this.
#include <cstdint>

namespace engine {

inline constexpr int kAudioSampleRate = 48000;  // Hz
inline constexpr int kAudioChannels = 2;        // interleaved left, right

// DSP time in seconds of a count of mixed samples.
constexpr double DspSamplesToTime(std::int64_t samples) { return static_cast<double>(samples) / kAudioSampleRate; }

}  // namespace engine
