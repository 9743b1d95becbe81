// Every loader turns a malformed file into an error that names the file and the place, and
// never throws, crashes or allocates what the file asks for without checking.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip_file.hpp"
#include "hostile_fixture.hpp"

namespace engine::testing {
namespace {

// Opens all levels first and then closes them, so the text is well-formed JSON and only its depth
// can be refused. A level adds two JSON nestings, an object and its children array, on top of the
// outer two. Nested(200) is therefore 402 deep, under the 512 for JSON, and reaches the object
// limit of 128; Nested(10000) already fails the JSON limit.
std::string Nested(int levels) {
    std::string s = "{\"objects\": [";
    for (int i = 0; i < levels; ++i) s += "{\"name\": \"n\", \"children\": [";
    for (int i = 0; i < levels; ++i) s += "]}";
    return s + "]}";
}

// One malformed text, the loader it goes to and a fragment of the error it must give. `text` is a
// std::string because some rows compute it.
struct BadFile {
    const char* what;
    FileKind kind;
    std::string text;
    std::string expected;  // part of the error, after the file name
};

TEST(MalformedFiles, EveryLoaderNamesTheFileAndThePlace) {
    // The numbers sit just past a boundary. 1e400 overflows a double, so the JSON parser itself
    // refuses it; 1e39 is a valid double but too large for a float, so the error can name the
    // field. 4294967297 is 2^32 + 1, which would turn into a valid-looking 1 if it were cut to 32
    // bits before the range check.
    const std::vector<BadFile> cases = {
        {"a number too large for a double", FileKind::Scene, R"({"scene": 1e400})", "not valid JSON"},
        {"a position too large for a double", FileKind::Scene,
         R"({"objects": [{"name": "a", "position": [-1e400, 0, 0]}]})", "not valid JSON"},
        {"a position too large for a float", FileKind::Scene,
         R"({"objects": [{"name": "a", "position": [0, 1e39, 0]}]})", "/objects/0/position/1: the number"},
        {"a name that is a number", FileKind::Scene, R"({"objects": [{"name": 5}]})", "/objects/0: object needs a \"name\""},
        {"a template root name that is an array", FileKind::Template, R"({"root": {"name": []}})", "/root/name: must be text"},
        {"children nested 10,000 deep", FileKind::Scene, Nested(10000), "nested more than 512 deep"},
        {"objects nested 200 deep", FileKind::Scene, Nested(200), "nested more than 128 deep (the limit depth)"},
        {"a layer past 32 bits", FileKind::Scene, R"({"objects": [{"name": "a", "layer": 4294967297}]})",
         "/objects/0/layer: must be a whole number from 0 to 31"},
        {"a whole-number field past 32 bits", FileKind::Scene,
         R"({"objects": [{"name": "a", "components": [{"type": "ParticleSystem", "fields": {"maxParticles": 4294967297}}]}]})",
         "/objects/0/components/0/fields/maxParticles: the number 4294967297 is out of range"},
        {"a float field past a float", FileKind::Scene,
         R"({"objects": [{"name": "a", "components": [{"type": "AudioSource", "fields": {"volume": 3e38, "pitch": 1e300}}]}]})",
         "/objects/0/components/0/fields/pitch: the number"},
        {"an input script time that is not a number", FileKind::InputScript, "0 key down W\nnan key up W\n",
         ":2: \"nan\" is not a time in seconds"},
        {"an input script time that is infinite", FileKind::InputScript, "inf key down W\n", ":1: \"inf\" is not a time"},
        {"an axis value past a float", FileKind::InputScript, "0 axis Horizontal 1e300\n", ":1: axis value"},
        {"a build list with a number too large", FileKind::BuildList, R"({"scenes": [{"name": 1e400}]})", "not valid JSON"},
        {"a build list that is not JSON", FileKind::BuildList, "{\"scenes\": [", "not valid JSON"},
        {"splines with a number too large", FileKind::Splines, R"({"splines": [{"knots": [{"position": [1e400, 0, 0]}]}]})",
         "not valid JSON"},
        {"splines nested 10,000 deep", FileKind::Splines, std::string(10000, '['), "nested more than"},
    };
    World world(IsolatedWorldSettings());
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.what);
        // The same path is rewritten for each case, input scripts included: the loader is picked
        // by `kind`, not by the file extension.
        const auto file = world.config().assetRoot / "hostile.json";
        WriteText(file, c.text);
        const std::string error = ReadAs(world, c.kind, file);
        // The error has to begin with the full path, while the place and reason may come anywhere
        // after it.
        EXPECT_EQ(error.rfind(file.string(), 0), 0u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    // Checked once after all cases, in the world they share, so an object left behind by any
    // failed load would show up here.
    EXPECT_EQ(world.objectCount(), 0u);
}

// /dev/zero never reaches an end, so a loader that tried to read it whole would not return. The
// kind of file must be checked before the first read.
TEST(MalformedFiles, AFileThatIsNotARegularFileIsRefusedUnread) {
    World world(IsolatedWorldSettings());
    for (FileKind kind : {FileKind::Scene, FileKind::Template, FileKind::InputScript}) {
        const std::string error = ReadAs(world, kind, "/dev/zero");
        EXPECT_EQ(error, "/dev/zero: not a regular file");
    }
}

TEST(MalformedFiles, AFileLargerThanTheLimitIsRefusedUnread) {
    WorldSettings s = IsolatedWorldSettings();
    s.limits.fileBytes = 100;
    World world(s);
    const auto file = world.config().assetRoot / "big.json";
    // 215 bytes in total: 14 of opening text, 200 spaces and a closing brace. The padding is legal
    // JSON whitespace, so nothing but the size can be the reason for refusal.
    WriteText(file, "{\"objects\": []" + std::string(200, ' ') + "}");
    const std::string error = ReadAs(world, FileKind::Scene, file);
    EXPECT_NE(error.find("more than the limit fileBytes=100"), std::string::npos) << error;
}

// Builds a WAV file in memory, byte by byte, and decodes it. Samples that do not fit do not make
// the clip fail; it loads with both samples in place, each set to zero.
TEST(MalformedFiles, AudioSamplesPastAFloatBecomeSilence) {
    // A 64-bit float WAV of one sample far past a float's range, then one NaN.
    std::vector<std::uint8_t> wav;
    // Writes the lowest byte first, the order RIFF files use, whatever the byte order of the
    // machine running the test.
    auto put = [&](std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // Copies exactly four characters without the terminator, so a tag must be at least four long.
    // That is why "fmt " carries a trailing space.
    auto tag = [&](const char* t) { wav.insert(wav.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size counts what follows it: 4 for "WAVE", 24 for the fmt chunk with its header, 8
    // for the data header and 16 for the samples, 52 in all.
    put(4 + 24 + 8 + 16, 4);
    tag("WAVE");
    tag("fmt ");
    // Value and width in bytes, in file order: chunk size 16, format 3 (floating point), 1
    // channel, 48000 samples a second, 384000 bytes a second, 8 bytes a frame, 64 bits a sample.
    // The first pair is spelled out so that the compiler can deduce the type of the rest.
    for (auto [value, bytes] : {std::pair{16, 4}, {3, 2}, {1, 2}, {48000, 4}, {48000 * 8, 4}, {8, 2}, {64, 2}})
        put(static_cast<std::uint64_t>(value), bytes);
    tag("data");
    put(16, 4);
    for (double d : {1e300, std::nan("")}) {
        std::uint64_t bits;
        // Copies the bit pattern of the double instead of converting its value, which also carries
        // the NaN over to `put` intact.
        std::memcpy(&bits, &d, 8);
        put(bits, 8);
    }
    AudioClipLoadResult r = DecodeAudioClip(wav, "loud.wav", "loud");
    ASSERT_TRUE(r) << r.error;
    ASSERT_EQ(r.clip->Data().size(), 2u);
    // A plain conversion of 1e300 would not give a usable float, and a NaN would spread through
    // any mixing, so both must come out as 0.
    EXPECT_EQ(r.clip->Data()[0], 0.0f);
    EXPECT_EQ(r.clip->Data()[1], 0.0f);
}

}  // namespace
}  // namespace engine::testing
