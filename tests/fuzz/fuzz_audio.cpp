// Audio files: WAV and Ogg Vorbis images.
#include "engine/audio/audio_clip_file.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::DecodeAudioClip({data, size}, "fuzz.wav", "fuzz");
    return 0;
}
