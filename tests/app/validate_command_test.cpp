// `rivlo validate` agrees with the game: it accepts every kind of file the game reads, told by
// its content, reports what a scene's components report when they are created, with the file
// and JSON location, and the documentation's examples pass it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/test_world.hpp"
#include "validate_files.hpp"

namespace rivlo::app {
namespace {

// This stays above kAssets: variables of one file are initialised in the order they are written,
// and kAssets is built from it.
const std::filesystem::path kSource = RIVLO_SOURCE_DIR;
const std::filesystem::path kAssets = kSource / "assets";

// Creates the parent folders first, because an output stream does not make them. The stream is a
// temporary that closes at the end of its statement, so the text is on disk before the path is
// returned. A second call with the same name replaces the file.
std::filesystem::path Write(const std::string& name, const std::string& text) {
    const std::filesystem::path file = engine::testing::TestFolder() / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

struct Result {
    int code;
    std::string out, err;
};

// Runs the command with both output streams captured apart, so a test can look for accepted files
// in out and for problems in err. Each call starts and ends its own capture, and nothing carries
// over to the next.
Result Validate(const std::vector<std::filesystem::path>& files) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int code = ValidateFiles(files, kAssets);
    std::string out = ::testing::internal::GetCapturedStdout();
    return {code, out, ::testing::internal::GetCapturedStderr()};
}

TEST(ValidateCommand, AcceptsEveryKindOfFileTheGameReads) {
    // Six files cover five kinds: the two written here are both data assets. The search below is
    // content with one of them, so it is the zero exit code that shows both were accepted.
    const Result r = Validate({kAssets / "build.json", kAssets / "scenes" / "ride.json", kAssets / "templates" / "bike.json",
                               kAssets / "inputs" / "demo.txt",
                               Write("tile.json", R"({"type": "TerrainData", "fields": {"size": [64, 10, 64]}})"),
                               Write("layer.json", R"({"type": "TerrainLayer", "fields": {"name": "Rock"}})")});
    EXPECT_EQ(r.code, 0) << r.err;
    for (const char* kind : {"build list", "scene", "template", "input script", "data asset"})
        EXPECT_NE(r.out.find(std::string("ok, ") + kind), std::string::npos) << kind << "\n" << r.out;
}

TEST(ValidateCommand, ReportsEachProblemWithFileAndJsonLocation) {
    // The text stops where the value of terrainData belongs. A case that uses it adds the value
    // and then }}]}]} to close the fields, the component, its list, the object, its list and the
    // file.
    const std::string tile = R"({"objects": [{"name": "Tile", "components": [{"type": "TerrainTile", "fields": {"terrainData": )";
    // The expected text is searched as a part of the output, so a folder before the file name and
    // further words after it do not matter. Where a scene refers to a shared asset, the location
    // is that of the asset's own file and starts at /fields. Its resolution of 30 fails because it
    // lies between 17 = 2^4 + 1 and 33 = 2^5 + 1.
    struct Case {
        const char* what;
        std::string file, text, expected;
    } cases[] = {
        {"a resolution that is not 2^n + 1", "res.json", tile + R"({"heightmapResolution": -5}}}]}]})",
         "res.json: /objects/0/components/0/fields/terrainData/heightmapResolution: -5 is not 2^n + 1"},
        {"three height values for a 513 x 513 tile", "values.json",
         tile + R"({"heightmapResolution": 513, "heights": {"values": [1, 2, 3]}}}}]}]})",
         "values.json: /objects/0/components/0/fields/terrainData/heights/values: 3 values given"},
        {"a shared data asset with a bad description", "shared.json",
         tile + "\"" + (engine::testing::TestFolder() / "bad_data.json").string() + "\"}}]}]}",
         "bad_data.json: /fields/heightmapResolution: 30 is not 2^n + 1"},
        {"a build list naming a missing scene", "build.json", R"({"scenes": [{"name": "x", "file": "scenes/none.json"}]})",
         "build.json: /scenes/0/file: no scene file"},
        {"a data asset of a type no field holds", "nothing.json", R"({"type": "Nothing", "fields": {}})",
         "nothing.json: /type: no field of any component holds \"Nothing\""},
        {"a data asset with an unknown field", "layer.json", R"({"type": "TerrainLayer", "fields": {"nmae": "Rock"}})",
         "layer.json: /fields/nmae: TerrainLayer has no field \"nmae\""},
        {"an input script with a bad line", "script.txt", "0 key down W\n1 jump\n", "script.txt:2: unknown action"},
    };
    // Written before the loop because the shared-asset case names this file by its path.
    Write("bad_data.json", R"({"type": "TerrainData", "fields": {"heightmapResolution": 30}})");
    for (const Case& c : cases) {
        // One file per call, so a message cannot come from another case.
        const Result r = Validate({Write(c.file, c.text)});
        EXPECT_EQ(r.code, 1) << c.what;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << c.what << ":\n" << r.err;
    }
}

// Every ```json block of the scene format is a whole file, and the input-script block a script.
TEST(ValidateCommand, TheDocumentedExamplesPass) {
    std::ifstream in(kSource / "docs" / "scene-format.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string doc = text.str();
    std::vector<std::filesystem::path> files;
    // [\s\S] also takes line breaks, which a dot would not, and the lazy *? stops at the nearest
    // closing fence. A greedy match would join all blocks into one.
    const std::regex block("```json\n([\\s\\S]*?)```");
    // The iterator refers to doc and block without copying them, so both have to be named
    // variables that outlive the loop.
    for (auto it = std::sregex_iterator(doc.begin(), doc.end(), block); it != std::sregex_iterator(); ++it)
        files.push_back(Write("example-" + std::to_string(files.size()) + ".json", (*it)[1].str()));
    const std::size_t scripts = doc.find("## Input scripts");
    ASSERT_NE(scripts, std::string::npos);
    // The opening mark is four characters long, so the script starts at open + 4. The search for
    // the end starts there too, or it would find the opening fence again. With open at 100 and
    // close at 150 the script is the 46 characters from 104.
    const std::size_t open = doc.find("```\n", scripts), close = doc.find("```", open + 4);
    ASSERT_NE(close, std::string::npos);
    files.push_back(Write("example-script.txt", doc.substr(open + 4, close - open - 4)));
    // Guards against a changed document in which the pattern finds little or nothing and the test
    // would pass without checking much.
    ASSERT_GE(files.size(), 6u);
    const Result r = Validate(files);
    EXPECT_EQ(r.code, 0) << r.err;
}

}  // namespace
}  // namespace rivlo::app
