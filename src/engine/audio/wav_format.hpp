#pragma once
// The RIFF/WAVE container: parsing a header, decoding its samples to float and encoding a clip.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip;

struct WavInfo {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    bool isFloat = false;
    std::size_t dataOffset = 0;  // byte offset of the first sample
    std::size_t frames = 0;
};

// Fills `info` from a WAV image. Returns an empty string, or the problem in plain words.
std::string ParseWav(std::span<const std::uint8_t> bytes, WavInfo& info);
// Converts the samples described by `info` to floats in [-1, 1]; `out` holds frames × channels.
void DecodeWavSamples(std::span<const std::uint8_t> bytes, const WavInfo& info, std::span<float> out);
// A complete WAV image of the clip, as 32-bit float or 16-bit PCM (clamped to [-1, 1]).
std::vector<std::uint8_t> EncodeWav(const AudioClip& clip, bool asFloat);

}  // namespace engine
