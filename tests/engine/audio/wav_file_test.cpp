// Reading WAV files: every sample encoding, and a clear error for each malformed file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/audio/audio_clip_file.hpp"

using namespace engine;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds WAV files byte by byte in memory and checks what the decoder makes of them. Small helpers
// append little-endian fields, the chunk builders use those, and a RIFF wrapper joins the chunks,
// so a test can leave out, reorder or damage one part. Most cases are decoded straight from
// memory. The disk tests use a temporary directory to cover loading, missing files and writing a
// clip back.
void Put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}
// Copies exactly four characters and no terminator, so shorter tags need their padding, as in "fmt
// ".
void PutTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

// The tests fill this by position, as in {3, 1, 48000, 64}, so reordering the fields would
// silently change every case.
struct WavLayout {
    unsigned formatTag = 1;
    unsigned channels = 1;
    std::uint32_t rate = 48000;
    unsigned bits = 16;
    bool extensible = false;
};

Bytes FormatChunk(const WavLayout& s) {
    Bytes b;
    PutTag(b, "fmt ");
    // The size excludes the 8-byte chunk header. The extensible form adds a 2-byte length and the
    // 22 bytes it announces: 16 + 2 + 22 = 40.
    Put32(b, s.extensible ? 40 : 16);
    Put16(b, s.extensible ? 0xFFFE : s.formatTag);
    Put16(b, s.channels);
    Put32(b, s.rate);
    Put32(b, s.rate * s.channels * s.bits / 8);
    // Bytes per frame: stereo 16-bit gives 2 × 16 / 8 = 4. The division drops remainders, so
    // 12-bit mono gives 1.
    Put16(b, s.channels * s.bits / 8);
    Put16(b, s.bits);
    if (s.extensible) {
        Put16(b, 22);
        Put16(b, s.bits);
        Put32(b, 0);
        Put16(b, s.formatTag);  // sub-format GUID, first two bytes carry the format tag
        const std::uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                       0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        b.insert(b.end(), rest, rest + 14);
    }
    return b;
}

// Joins the chunks in the order given and adds no padding, so a chunk of odd size must bring its
// own pad byte. The RIFF size counts the "WAVE" tag and the chunks but not its own 8-byte header,
// so an empty list gives a size of 4.
Bytes Riff(const std::vector<Bytes>& chunks) {
    Bytes body;
    PutTag(body, "WAVE");
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes b;
    PutTag(b, "RIFF");
    Put32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// A declared size of 0 means the real size; any other value is written as it is, which lets a test
// claim more data than it supplies.
Bytes DataChunk(const Bytes& samples, std::uint32_t declaredSize = 0) {
    Bytes b;
    PutTag(b, "data");
    Put32(b, declaredSize ? declaredSize : static_cast<std::uint32_t>(samples.size()));
    b.insert(b.end(), samples.begin(), samples.end());
    return b;
}

Bytes Wav(const WavLayout& layout, const Bytes& samples) { return Riff({FormatChunk(layout), DataChunk(samples)}); }

// Copies the bit pattern and writes it low byte first, so the file bytes don't depend on the
// host's byte order.
Bytes FloatBytes(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    Bytes b;
    Put32(b, u);
    return b;
}

// The low 32 bits go first, which keeps the whole 64-bit value little-endian.
Bytes DoubleBytes(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    Bytes b;
    Put32(b, static_cast<std::uint32_t>(u));
    Put32(b, static_cast<std::uint32_t>(u >> 32));
    return b;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}

// A directory that lasts as long as the object. The process id keeps test programs running side by
// side apart, but two objects in one process would share the path, and the first to go would
// delete the files of both.
class TempDir {
public:
    TempDir() : path_(std::filesystem::temp_directory_path() / ("rivlo_wav_test_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // With an error code the removal reports failure without throwing, which matters in a
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string Write(const std::string& name, const Bytes& bytes) const {
        const auto p = path_ / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the caller gets the path to read.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }
    // Only forms the path and creates nothing, so it also serves for files that must be missing.
    std::string Path(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace

TEST(WavFile, DecodesEverySampleEncoding) {
    struct Case {
        const char* what;
        WavLayout layout;
        Bytes samples;
        std::vector<float> expected;
    };
    // Integer samples are divided by the magnitude of their most negative value. 8-bit is unsigned
    // around 128, so 0xC0 gives (192 − 128) / 128 = 0.5, while 16-bit 0x4000 gives 16384 / 32768 =
    // 0.5.
    const Case cases[] = {
        {"8-bit unsigned", {1, 1, 48000, 8}, {0x00, 0x80, 0xFF, 0xC0}, {-1.0f, 0.0f, 127.0f / 128.0f, 0.5f}},
        {"16-bit", {1, 1, 48000, 16}, {0x00, 0x80, 0x00, 0x40, 0xFF, 0xFF, 0xFF, 0x7F},
         {-1.0f, 0.5f, -1.0f / 32768.0f, 32767.0f / 32768.0f}},
        {"24-bit", {1, 1, 48000, 24}, {0x00, 0x00, 0x80, 0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF},
         {-1.0f, 0.5f, -1.0f / 8388608.0f}},
        {"32-bit integer", {1, 1, 48000, 32}, {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0xC0},
         {-1.0f, -0.5f}},
        {"32-bit float", {3, 1, 48000, 32}, Concat({FloatBytes(0.25f), FloatBytes(-0.75f)}), {0.25f, -0.75f}},
        {"64-bit float", {3, 1, 48000, 64}, Concat({DoubleBytes(-0.125), DoubleBytes(1.0)}), {-0.125f, 1.0f}},
        {"non-finite float is silenced", {3, 1, 48000, 32}, Concat({FloatBytes(std::nanf("")), FloatBytes(0.5f)}),
         {0.0f, 0.5f}},
        {"extensible 16-bit", {1, 1, 48000, 16, true}, {0x00, 0x40, 0x00, 0xC0}, {0.5f, -0.5f}},
        {"stereo 16-bit at 44.1 kHz", {1, 2, 44100, 16}, {0x00, 0x40, 0x00, 0xC0}, {0.5f, -0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioClipLoadResult r = DecodeAudioClip(Wav(c.layout, c.samples), "memory.wav", "clip");
        ASSERT_TRUE(r) << r.error;
        EXPECT_EQ(r.clip->Channels(), static_cast<int>(c.layout.channels));
        EXPECT_EQ(r.clip->Frequency(), static_cast<int>(c.layout.rate));
        // Samples() counts frames, not values: the stereo case has two values but one frame, so
        // the product is compared.
        EXPECT_EQ(r.clip->Samples() * r.clip->Channels(), static_cast<int>(c.expected.size()));
        for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_FLOAT_EQ(r.clip->Data()[i], c.expected[i]) << i;
    }
}

TEST(WavFile, SkipsUnknownChunksWithTheirPadding) {
    Bytes list;
    PutTag(list, "LIST");
    // The declared size leaves out the pad byte. A reader that skipped only 3 bytes would look for
    // the next chunk tag one byte too early.
    Put32(list, 3);
    list.insert(list.end(), {'a', 'b', 'c', 0});  // odd size, padded to even
    const Bytes wav = Riff({FormatChunk({1, 1, 48000, 16}), list, DataChunk({0x00, 0x40})});
    AudioClipLoadResult r = DecodeAudioClip(wav, "memory.wav", "clip");
    ASSERT_TRUE(r) << r.error;
    EXPECT_FLOAT_EQ(r.clip->Data()[0], 0.5f);
}

TEST(WavFile, MalformedFilesNameTheFileAndTheProblem) {
    const WavLayout pcm16{1, 1, 48000, 16};
    Bytes truncatedFormat = Riff({FormatChunk(pcm16)});
    // Cuts 36 bytes to 30, which leaves 10 of the 16 bytes that the format chunk declares.
    truncatedFormat.resize(truncatedFormat.size() - 6);
    WavLayout badAlign = pcm16;
    Bytes misaligned = FormatChunk(badAlign);
    // Offset 20 is the 8-byte chunk header plus tag, channels, rate and byte rate (2 + 2 + 4 + 4).
    // Mono 16-bit needs an alignment of 2, so 3 contradicts the other fields.
    misaligned[20] = 3;  // block align low byte
    struct Case {
        const char* what;
        Bytes bytes;
        const char* problem;
    };
    // Some entries break more than one rule and so fix the order of the checks: the ADPCM case
    // also has an odd sample size, yet the encoding is what gets reported.
    const Case cases[] = {
        {"empty", {}, "file is empty"},
        {"not audio", {'h', 'e', 'l', 'l', 'o'}, "not a WAV or Ogg Vorbis file"},
        {"format truncated", truncatedFormat, "WAV format chunk is truncated"},
        {"no format", Riff({DataChunk({0, 0})}), "WAV data chunk comes before its format chunk"},
        {"no data", Riff({FormatChunk(pcm16)}), "WAV data chunk missing"},
        {"no chunks", Riff({}), "WAV format chunk missing"},
        {"ADPCM", Wav({2, 1, 48000, 4}, {0, 0}), "unsupported WAV encoding (format tag 2)"},
        {"12-bit", Wav({1, 1, 48000, 12}, {0, 0}), "unsupported WAV sample size (12 bits, integer)"},
        {"16-bit float", Wav({3, 1, 48000, 16}, {0, 0}), "unsupported WAV sample size (16 bits, float)"},
        {"no channels", Wav({1, 0, 48000, 16}, {0, 0}), "unsupported WAV channel count (0)"},
        {"rate", Wav({1, 1, 10, 16}, {0, 0}), "unsupported WAV sample rate (10 Hz)"},
        {"block align", Riff({misaligned, DataChunk({0, 0})}), "WAV block alignment does not match its format"},
        {"data truncated", Riff({FormatChunk(pcm16), DataChunk({0, 0}, 100)}),
         "WAV data chunk is truncated (declares 100 bytes, 2 present)"},
        {"no samples", Wav(pcm16, {}), "WAV file holds no audio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioClipLoadResult r = DecodeAudioClip(c.bytes, "sounds/engine.wav", "engine");
        EXPECT_FALSE(r);
        // The whole message is compared, numbers included, so any change of wording in the decoder
        // shows up here. The prefix is the path argument, not the clip name.
        EXPECT_EQ(r.error, std::string("sounds/engine.wav: ") + c.problem);
    }
}

TEST(WavFile, LoadsFromDiskAndReportsMissingFiles) {
    TempDir dir;
    const std::string path = dir.Write("skid_loop.wav", Wav({1, 1, 22050, 16}, {0x00, 0x20, 0x00, 0xE0}));
    AudioClipLoadResult r = LoadAudioClip(path);
    ASSERT_TRUE(r) << r.error;
    // The clip is named after the file without its directory or extension.
    EXPECT_EQ(r.clip->Name(), "skid_loop");
    EXPECT_EQ(r.clip->Samples(), 2);
    EXPECT_DOUBLE_EQ(r.clip->Length(), 2.0 / 22050.0);

    const std::string missing = dir.Path("missing.wav");
    AudioClipLoadResult m = LoadAudioClip(missing);
    EXPECT_FALSE(m);
    EXPECT_EQ(m.error.rfind(missing + ": cannot open file", 0), 0u) << m.error;
}

TEST(WavFile, WrittenClipReadsBack) {
    TempDir dir;
    auto clip = AudioClip::Create("mix", 3, 2, 48000);
    // Three stereo frames. 1.5 and −2.0 lie beyond full scale on purpose, to tell the two output
    // formats apart.
    const float data[] = {0.5f, -0.25f, 1.5f, -2.0f, 0.0f, 0.125f};
    clip->SetData(data);
    const std::string floatPath = dir.Path("float.wav"), pcmPath = dir.Path("pcm.wav");
    // The writer returns an error text, so an empty string means success. The default format
    // stores floats, which is why values beyond full scale come back exactly below.
    ASSERT_EQ(WriteWavFile(floatPath, *clip), "");
    ASSERT_EQ(WriteWavFile(pcmPath, *clip, WavSampleFormat::Pcm16), "");
    AudioClipLoadResult f = LoadAudioClip(floatPath), p = LoadAudioClip(pcmPath);
    ASSERT_TRUE(f && p);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(f.clip->Data()[i], data[i]);
    // One 16-bit step is about 0.00003, so this tolerance allows roughly three steps of rounding.
    EXPECT_NEAR(p.clip->Data()[0], 0.5f, 1e-4);
    EXPECT_NEAR(p.clip->Data()[2], 1.0f, 1e-4) << "16-bit output is clipped to full scale";
    EXPECT_NEAR(p.clip->Data()[3], -1.0f, 1e-4);

    // A missing directory is reported, and no partial file may remain.
    EXPECT_NE(WriteWavFile(dir.Path("no/such/dir/x.wav"), *clip), "");
    EXPECT_FALSE(std::filesystem::exists(dir.Path("no/such/dir/x.wav.part")));
}

TEST(AudioClip, AdoptTakesTheSamplesOfWholeFramesInALayoutItAccepts) {
    const std::vector<float> stereo = {0.5f, -0.5f, 0.25f, -0.25f};
    auto clip = AudioClip::Adopt("taken", stereo, 2, 48000);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Samples(), 2);
    // The source vector is const, so the call cannot empty it and it is still there to compare
    // with.
    EXPECT_EQ(std::vector<float>(clip->Data().begin(), clip->Data().end()), stereo);
    // From here each call breaks just one rule, so a null result points to that rule. Nine values
    // in nine channels, for instance, are a whole frame and fail on the channel count alone.
    EXPECT_FALSE(AudioClip::Adopt("half a frame", {0.5f, -0.5f, 0.25f}, 2, 48000));
    EXPECT_FALSE(AudioClip::Adopt("empty", {}, 1, 48000));
    EXPECT_FALSE(AudioClip::Adopt("no channels", {0.5f}, 0, 48000));
    EXPECT_FALSE(AudioClip::Adopt("too many channels", std::vector<float>(9, 0.0f), 9, 48000));
    EXPECT_FALSE(AudioClip::Adopt("too slow", {0.5f}, 1, 999));
}
