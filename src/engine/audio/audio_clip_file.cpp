/*
 * Turns audio file bytes into clips, and clips into WAV files. LoadAudioClip reads the whole file
 * and passes it to DecodeAudioClip, which picks a decoder by the leading bytes. Either decoder
 * builds one interleaved float buffer and moves it into AudioClip::Adopt. Problems that are
 * detected come back as text, next to a null clip when loading.
 */
#include "engine/audio/audio_clip_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "engine/audio/wav_format.hpp"
#include "engine/core/text_file.hpp"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>
#undef STB_VORBIS_HEADER_ONLY

namespace engine {
namespace {

AudioClipLoadResult Fail(const std::string& source, const std::string& problem) {
    return {nullptr, source + ": " + problem};
}

AudioClipLoadResult DecodeVorbis(std::span<const std::uint8_t> bytes, const std::string& source,
                                 const std::string& clipName) {
    // The decoder takes the length as an int, so a larger size would be cut by the cast below.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return Fail(source, "Ogg Vorbis file is too large");
    int err = 0;
    stb_vorbis* v = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &err, nullptr);
    if (!v) return Fail(source, "not a readable Ogg Vorbis stream (decoder error " + std::to_string(err) + ")");
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    const int channels = info.channels;
    const int rate = static_cast<int>(info.sample_rate);
    // Checked before the channel count sizes a buffer or divides a length. The decoder is already
    // open here, so this early return has to close it.
    if (channels < 1 || channels > AudioClip::kMaxChannels || rate < AudioClip::kMinFrequency ||
        rate > AudioClip::kMaxFrequency) {
        stb_vorbis_close(v);
        return Fail(source, "unsupported Ogg Vorbis layout (" + std::to_string(channels) + " channels, " +
                                std::to_string(rate) + " Hz)");
    }
    std::vector<float> pcm;
    // The declared length comes from the file and may be a lie: reserve no more than a
    // generous bound on what this many compressed bytes can decode to.
    const std::size_t declared = stb_vorbis_stream_length_in_samples(v);
    // Counted in frames: a 1000-byte file reserves at most 64,000 frames whatever length it
    // declares. This limits only the reservation, as the inserts below can still grow the buffer.
    const std::size_t bound = bytes.size() * 64;
    pcm.reserve(std::min(declared, bound) * static_cast<std::size_t>(channels));
    std::vector<float> chunk(static_cast<std::size_t>(4096 * channels));
    for (;;) {
        // The size goes in as a count of floats, but the result is frames per channel. Only the
        // first frames * channels floats of the chunk are new; the rest may be left from an
        // earlier pass.
        const int frames = stb_vorbis_get_samples_float_interleaved(v, channels, chunk.data(),
                                                                    static_cast<int>(chunk.size()));
        // Zero marks the end of the stream; what was decoded up to here is kept.
        if (frames <= 0) break;
        pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + frames * channels);
    }
    stb_vorbis_close(v);
    const std::size_t frames = pcm.size() / static_cast<std::size_t>(channels);
    // Adopt would answer an empty buffer with null, and the caller would get neither a clip nor an
    // error.
    if (frames == 0) return Fail(source, "Ogg Vorbis stream holds no audio");
    if (frames > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return Fail(source, "Ogg Vorbis stream is too long");
    // The tests above cover all that Adopt checks, so the clip is not null here.
    return {AudioClip::Adopt(clipName, std::move(pcm), channels, rate), {}};
}

AudioClipLoadResult DecodeWav(std::span<const std::uint8_t> bytes, const std::string& source,
                              const std::string& clipName) {
    WavInfo info;
    std::string problem = ParseWav(bytes, info);
    if (!problem.empty()) return Fail(source, problem);
    if (info.frames > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return Fail(source, "WAV data is too long");
    // The layout was checked by ParseWav; the samples are decoded into the clip's own buffer.
    std::vector<float> pcm(info.frames * static_cast<std::size_t>(info.channels));
    DecodeWavSamples(bytes, info, pcm);
    // Adopt applies the clip's own limits on channels, rate and length, so a null here becomes an
    // error that names the file.
    auto clip = AudioClip::Adopt(clipName, std::move(pcm), info.channels, info.sampleRate);
    if (!clip) return Fail(source, "unsupported WAV layout");
    return {clip, {}};
}

}  // namespace

AudioClipLoadResult DecodeAudioClip(std::span<const std::uint8_t> bytes, const std::string& sourceName,
                                    const std::string& clipName) {
    // The tags sit at bytes 0 and 8 with the RIFF size field between them, so 12 bytes must be
    // present before both can be compared.
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
        std::memcmp(bytes.data() + 8, "WAVE", 4) == 0)
        return DecodeWav(bytes, sourceName, clipName);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
        return DecodeVorbis(bytes, sourceName, clipName);
    if (bytes.empty()) return Fail(sourceName, "file is empty");
    return Fail(sourceName, "not a WAV or Ogg Vorbis file");
}

AudioClipLoadResult LoadAudioClip(const std::string& path, std::int64_t maxBytes) {
    std::error_code ec;
    // The error_code overload does not throw. A path that cannot be examined gives false and goes
    // on to the read, which then has to report it.
    if (std::filesystem::is_directory(path, ec)) return Fail(path, "is a directory, not an audio file");
    std::string bytes, error;
    if (!ReadTextFile(path, bytes, error, maxBytes)) return {nullptr, error};
    // Only a view into the string, which outlives the decoding; the clip gets its own float
    // buffer.
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // The stem drops just the last extension: "horn.loop.wav" names the clip "horn.loop".
    return DecodeAudioClip({data, bytes.size()}, path, std::filesystem::path(path).stem().string());
}

std::string WriteWavFile(const std::string& path, const AudioClip& clip, WavSampleFormat format) {
    const std::vector<std::uint8_t> image = EncodeWav(clip, format == WavSampleFormat::Float32);
    // Write beside the target and rename, so a failed write never leaves half a file.
    const std::string temp = path + ".part";
    {
        // Truncation discards whatever an earlier interrupted write left under this name.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return path + ": cannot create file (" + std::strerror(errno) + ")";
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        // Closing flushes the buffered bytes, so a full disk may show up only now. The stream
        // state is tested after it, because a close in the destructor would hide the failure.
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return path + ": write error";
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return path + ": cannot replace file (" + ec.message() + ")";
    }
    return {};
}

}  // namespace engine
