/*
 * Turns WAV byte images into float samples and clips back into bytes. ParseWav walks the chunk
 * list and fills a WavInfo only as far as it gets, so its fields count only when the returned
 * string is empty. DecodeWavSamples then reads the same bytes through that WavInfo and repeats
 * none of the checks, so it must run after a successful parse. EncodeWav goes the other way and
 * writes a fixed 44-byte header followed by the samples. Both directions go through small helpers
 * that handle little-endian values byte by byte.
 */
#include "engine/audio/wav_format.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/audio_clip.hpp"

namespace engine {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Built from single bytes, so neither the alignment of p nor the byte order of the host matters:
// 34 12 reads as 0x1234.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void Put16(std::vector<std::uint8_t>& v, std::uint16_t x) {
    v.push_back(static_cast<std::uint8_t>(x & 0xFF));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
}
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>((x >> (8 * i)) & 0xFF));
}
void PutTag(std::vector<std::uint8_t>& v, const char* tag) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

// Steps from chunk to chunk, taking the format from "fmt " and finishing at the first "data"
// chunk; chunks with other tags are skipped.
std::string ParseWav(std::span<const std::uint8_t> bytes, WavInfo& info) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return "not a RIFF/WAVE file";
    bool haveFormat = false;
    std::uint16_t formatTag = 0;
    int blockAlign = 0;
    std::size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + pos;
        const std::size_t size = U32(chunk + 4);
        const std::size_t body = pos + 8;
        // Cannot wrap below zero, because the loop condition guarantees that the 8-byte chunk
        // header fits.
        const std::size_t available = bytes.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || size > available) return "WAV format chunk is truncated";
            const std::uint8_t* f = bytes.data() + body;
            formatTag = U16(f);
            info.channels = U16(f + 2);
            info.sampleRate = static_cast<int>(U32(f + 4));
            blockAlign = U16(f + 12);
            info.bitsPerSample = U16(f + 14);
            if (formatTag == kFormatExtensible) {
                // The sub-format sits at offset 24 of the body, beyond the 16 bytes checked above,
                // so the longer layout needs its own size check.
                if (size < 40) return "WAV extensible format chunk is truncated";
                formatTag = U16(f + 24);  // first two bytes of the sub-format GUID
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The checks below and the frame count all depend on the format fields, so the format
            // has to be known by now.
            if (!haveFormat) return "WAV data chunk comes before its format chunk";
            if (formatTag != kFormatPcm && formatTag != kFormatFloat)
                return "unsupported WAV encoding (format tag " + std::to_string(formatTag) + ")";
            info.isFloat = formatTag == kFormatFloat;
            const int b = info.bitsPerSample;
            const bool okBits = info.isFloat ? (b == 32 || b == 64) : (b == 8 || b == 16 || b == 24 || b == 32);
            if (!okBits)
                return "unsupported WAV sample size (" + std::to_string(b) + " bits" +
                       (info.isFloat ? ", float" : ", integer") + ")";
            if (info.channels < 1 || info.channels > AudioClip::kMaxChannels)
                return "unsupported WAV channel count (" + std::to_string(info.channels) + ")";
            if (info.sampleRate < AudioClip::kMinFrequency || info.sampleRate > AudioClip::kMaxFrequency)
                return "unsupported WAV sample rate (" + std::to_string(info.sampleRate) + " Hz)";
            // With at least one channel and 8 bits per sample established, a match also proves
            // blockAlign is not zero, which the division below relies on. Stereo 16-bit needs 2 *
            // 2 = 4.
            if (blockAlign != info.channels * (b / 8)) return "WAV block alignment does not match its format";
            if (size > available)
                return "WAV data chunk is truncated (declares " + std::to_string(size) + " bytes, " +
                       std::to_string(available) + " present)";
            info.dataOffset = body;
            // Integer division drops an incomplete last frame: 10 bytes at 4 per frame give 2
            // frames.
            info.frames = size / static_cast<std::size_t>(blockAlign);
            if (info.frames == 0) return "WAV file holds no audio";
            return {};
        }
        // A 5-byte chunk at 12 has its body at 20, ends at 25 and is followed by one at 26. A size
        // reaching past the end simply stops the loop, and the message then names the chunk not
        // found.
        pos = body + size + (size & 1);  // chunks are padded to an even length
    }
    return haveFormat ? "WAV data chunk missing" : "WAV format chunk missing";
}

void DecodeWavSamples(std::span<const std::uint8_t> bytes, const WavInfo& info, std::span<float> out) {
    const int bytesPer = info.bitsPerSample / 8;
    const std::uint8_t* p = bytes.data() + info.dataOffset;
    // The smaller of the two counts wins: a short `out` gets only the first samples, and elements
    // beyond the audio keep their old values.
    const std::size_t count = std::min(out.size(), info.frames * static_cast<std::size_t>(info.channels));
    if (!info.isFloat && bytesPer == 2) {
        // The common case on its own, in a loop the compiler can vectorise; the same arithmetic.
        float* o = out.data();
        for (std::size_t i = 0; i < count; ++i) o[i] = static_cast<float>(static_cast<std::int16_t>(U16(p + 2 * i))) / 32768.0f;
        return;
    }
    for (std::size_t i = 0; i < count; ++i, p += bytesPer) {
        float s = 0;
        if (info.isFloat) {
            if (bytesPer == 4) {
                std::uint32_t u = U32(p);
                std::memcpy(&s, &u, 4);
            } else {
                // The low word comes first, so the two halves are joined into one 64-bit pattern
                // before it is copied into a double.
                std::uint64_t u = static_cast<std::uint64_t>(U32(p)) | (static_cast<std::uint64_t>(U32(p + 4)) << 32);
                double d;
                std::memcpy(&d, &u, 8);
                // Past a float's range the conversion is undefined; such a sample is noise anyway.
                s = std::fabs(d) <= 1e30 ? static_cast<float>(d) : 0.0f;
            }
            if (!std::isfinite(s)) s = 0;  // a NaN or infinity would poison every mix it enters
        } else if (bytesPer == 1) {
            // 8-bit samples are unsigned with silence at 128: 0 becomes -1, 128 becomes 0 and 255
            // becomes about 0.992.
            s = (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        } else if (bytesPer == 2) {
            s = static_cast<float>(static_cast<std::int16_t>(U16(p))) / 32768.0f;
        } else if (bytesPer == 3) {
            // The three bytes go into the top of the word so that the sample's sign bit lands on
            // the sign bit of the int32. The low byte stays zero, which makes the division by 256
            // exact: FF FF FF becomes -256, then -1.
            std::int32_t v = static_cast<std::int32_t>((static_cast<std::uint32_t>(p[0]) << 8) |
                                                       (static_cast<std::uint32_t>(p[1]) << 16) |
                                                       (static_cast<std::uint32_t>(p[2]) << 24));
            s = static_cast<float>(v / 256) / 8388608.0f;
        } else {
            // Full scale is 2^31, so 0x40000000 becomes 0.5.
            s = static_cast<float>(static_cast<double>(static_cast<std::int32_t>(U32(p))) / 2147483648.0);
        }
        out[i] = s;
    }
}

// Writes the header fields in file order, each size computed up front from the sample count, so
// nothing has to be patched afterwards.
std::vector<std::uint8_t> EncodeWav(const AudioClip& clip, bool asFloat) {
    const auto data = clip.Data();
    const std::uint16_t bytesPer = asFloat ? 4 : 2;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(data.size() * bytesPer);
    const std::uint16_t channels = static_cast<std::uint16_t>(clip.Channels());
    std::vector<std::uint8_t> v;
    v.reserve(44 + dataBytes);
    PutTag(v, "RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36.
    Put32(v, 36 + dataBytes);
    PutTag(v, "WAVE");
    PutTag(v, "fmt ");
    Put32(v, 16);
    Put16(v, asFloat ? kFormatFloat : kFormatPcm);
    Put16(v, channels);
    Put32(v, static_cast<std::uint32_t>(clip.Frequency()));
    // Bytes per second: 44100 Hz in 16-bit stereo gives 44100 * 2 * 2 = 176400.
    Put32(v, static_cast<std::uint32_t>(clip.Frequency()) * channels * bytesPer);
    Put16(v, static_cast<std::uint16_t>(channels * bytesPer));
    Put16(v, static_cast<std::uint16_t>(bytesPer * 8));
    PutTag(v, "data");
    Put32(v, dataBytes);
    for (float s : data) {
        if (asFloat) {
            std::uint32_t u;
            std::memcpy(&u, &s, 4);
            Put32(v, u);
        } else {
            const float c = std::clamp(s, -1.0f, 1.0f);
            // Scaling by 32767 keeps +1 within int16 range, where 32768 would not fit. Both ends
            // come out symmetric, at 32767 and -32767.
            Put16(v, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0f))));
        }
    }
    return v;
}

}  // namespace engine
