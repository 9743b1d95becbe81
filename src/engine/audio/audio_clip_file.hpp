#pragma once
// Reading audio clips from WAV and Ogg Vorbis files, and writing WAV files (for tools and
// tests that want to look at a mix).
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/load_limits.hpp"

namespace engine {

// Either a clip or an error that names the file and the problem.
struct AudioClipLoadResult {
    std::shared_ptr<AudioClip> clip;
    std::string error;
    explicit operator bool() const { return clip != nullptr; }
};

// Loads a WAV (PCM 8/16/24/32-bit or float 32/64-bit, plain or extensible) or Ogg Vorbis
// file; the kind is told from the file's first bytes, not its extension. The clip is named
// after the file name without its extension. Files larger than `maxBytes` are refused unread.
AudioClipLoadResult LoadAudioClip(const std::string& path, std::int64_t maxBytes = LoadLimits{}.fileBytes);

// Decodes an in-memory WAV or Ogg Vorbis image. `sourceName` names it in errors.
AudioClipLoadResult DecodeAudioClip(std::span<const std::uint8_t> bytes, const std::string& sourceName,
                                    const std::string& clipName);

enum class WavSampleFormat { Pcm16, Float32 };

// Writes the clip as a WAV file. Returns an empty string on success, else the error.
std::string WriteWavFile(const std::string& path, const AudioClip& clip,
                         WavSampleFormat format = WavSampleFormat::Float32);

}  // namespace engine
