// `rivlo compose` as a tool meets it: maps and summary.json for a good scene, a clear error and
// no output for a bad one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/rivlo_program.hpp"

namespace fs = std::filesystem;

namespace {

// Leaves the folder itself absent and makes only its parent, so a test can tell whether the
// program created it and can put a log beside it. The process id keeps test runs in parallel
// apart, and leftovers under the same name are removed first.
fs::path Scratch(const std::string& name) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("rivlo-compose-" + std::to_string(getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir.parent_path());
    return dir;
}

// Exit code of `rivlo compose` with the scene and output folder; standard error into `log`.
int Compose(const fs::path& scene, const fs::path& out, const fs::path& log, const std::string& extra = "") {
    const std::string command = rivlo_test_support::RivloCommand() + " --assets " + RIVLO_SOURCE_DIR + "/assets compose --scene " +
                                scene.string() + " --out " + out.string() + " " + extra + " >/dev/null 2>" + log.string();
    // std::system returns a wait status, not an exit code, so it has to be unpacked. A shell that
    // did not exit normally gives -1, which matches none of the codes the tests expect.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened reads as an empty string, so a missing log fails a search for its
// message instead of throwing. Binary mode keeps the bytes of a PNG as they are.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(ComposeCommand, WritesMapsAndASummaryPerTile) {
    if (!fs::exists(rivlo_test_support::RivloProgram())) GTEST_SKIP() << "the rivlo program is not built beside the tests";
    const fs::path out = Scratch("good");
    // The log lies beside the output folder, not in it: the shell opens it before the program
    // runs, when the folder does not exist yet.
    ASSERT_EQ(Compose(fs::path(RIVLO_SOURCE_DIR) / "tests/app/compose_scene.json", out, out.string() + ".log", "--trace"), 0)
        << Read(out.string() + ".log");
    const nlohmann::json summary = nlohmann::json::parse(Read(out / "summary.json"));
    ASSERT_EQ(summary["tiles"].size(), 2u);
    // The tiles come in a fixed order, with East second; its path and its x of 64 confirm that.
    const nlohmann::json& east = summary["tiles"][1];
    EXPECT_EQ(east["path"], "Terrain/East");
    EXPECT_EQ(east["position"], nlohmann::json({64.0, 0.0, 0.0}));
    EXPECT_EQ(east["heightmapResolution"], 33);
    // Holes belong to the cells between vertices, so 33 vertices a side give 32.
    EXPECT_EQ(east["holesResolution"], 32);
    for (const char* key : {"height", "normal", "holes"})
        EXPECT_TRUE(fs::exists(out / east["files"][key].get<std::string>())) << key;
    // A 16-bit greyscale PNG: bit depth 16 and colour type 0 in the header chunk.
    const std::string png = Read(out / east["files"]["height"].get<std::string>());
    ASSERT_GT(png.size(), 26u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // The signature takes 8 bytes, the chunk's length and type 8 more, width and height another 8,
    // so the bit depth is byte 24 and the colour type byte 25.
    EXPECT_EQ(static_cast<int>(png[24]), 16);
    EXPECT_EQ(static_cast<int>(png[25]), 0);
    EXPECT_EQ(summary["events"],
              nlohmann::json({"OnCancelUpdating frame 1", "OnBeginUpdating frame 1", "OnFinishedUpdating frame 1"}));
    // Zero means each temporary render texture taken while composing was given back.
    EXPECT_EQ(summary["outstandingRenderTextures"], 0);
    EXPECT_FALSE(summary["passes"].empty());
    EXPECT_NE(Read(out / "trace.txt").find("clear -> 33x33 R16"), std::string::npos);

    // A second run into the same folder replaces the files it writes.
    ASSERT_EQ(Compose(fs::path(RIVLO_SOURCE_DIR) / "tests/app/compose_scene.json", out, out.string() + ".log"), 0);
    EXPECT_TRUE(fs::exists(out / "summary.json"));
    // The parent is searched because a leftover from writing the output folder would lie next to
    // it.
    for (const auto& entry : fs::directory_iterator(out.parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".partial-"), std::string::npos) << entry.path();
}

TEST(ComposeCommand, ABadSceneGivesAnErrorAndNoOutput) {
    if (!fs::exists(rivlo_test_support::RivloProgram())) GTEST_SKIP() << "the rivlo program is not built beside the tests";
    const fs::path dir = Scratch("bad");
    // Scratch leaves the folder absent, but here the scene and the log are written into it.
    fs::create_directories(dir);
    struct Case {
        const char* scene;
        const char* message;
    };
    // Each case gets one step further than the last: a position of two numbers stops the load, a
    // scene without the component has nothing to compose, and a composer without tiles has nothing
    // to write.
    for (Case c : {Case{R"({"objects": [{"name": "Bike", "position": [0, 1]}]})", "did not load"},
                   Case{R"({"objects": [{"name": "Plain"}]})", "the scene has no Geoloom component"},
                   Case{R"({"objects": [{"name": "T", "components": [{"type": "Geoloom"}]}]})",
                        "the composer found no terrain tiles"}}) {
        const fs::path scene = dir / "scene.json";
        // The temporary stream closes at the end of the statement, so the scene is complete on
        // disk before the program reads it.
        std::ofstream(scene) << c.scene;
        const fs::path out = dir / "out";
        EXPECT_EQ(Compose(scene, out, dir / "log.txt"), 1) << c.scene;
        EXPECT_NE(Read(dir / "log.txt").find(c.message), std::string::npos) << Read(dir / "log.txt");
        EXPECT_NE(Read(dir / "log.txt").find("scene.json"), std::string::npos) << Read(dir / "log.txt");
        // The cases share this path, so a folder left by one would also fail those after it.
        EXPECT_FALSE(fs::exists(out));
    }
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".partial-"), std::string::npos) << entry.path();
}

TEST(ComposeCommand, TheRidingWorldGivesNineTilesWithTheirLayersAndMaps) {
    if (!fs::exists(rivlo_test_support::RivloProgram())) GTEST_SKIP() << "the rivlo program is not built beside the tests";
    const fs::path out = Scratch("ride");
    ASSERT_EQ(Compose(fs::path(RIVLO_SOURCE_DIR) / "assets/scenes/ride.json", out, out.string() + ".log"), 0)
        << Read(out.string() + ".log");
    const nlohmann::json summary = nlohmann::json::parse(Read(out / "summary.json"));
    ASSERT_EQ(summary["tiles"].size(), 9u);
    for (const nlohmann::json& tile : summary["tiles"]) {
        SCOPED_TRACE(tile["path"].get<std::string>());
        EXPECT_EQ(tile["heightmapResolution"], 513);
        EXPECT_EQ(tile["alphamapResolution"], 512);
        EXPECT_EQ(tile["layers"], nlohmann::json({"Dirt", "Grass", "Rock", "Sand"}));
        // Four layers fit the four channels of one alpha map. This has to hold before the first
        // entry is read below.
        ASSERT_EQ(tile["files"]["alpha"].size(), 1u);
        for (const std::string& file : {tile["files"]["height"].get<std::string>(), tile["files"]["normal"].get<std::string>(),
                                       tile["files"]["holes"].get<std::string>(), tile["files"]["alpha"][0].get<std::string>()})
            EXPECT_TRUE(fs::exists(out / file)) << file;
    }
    EXPECT_EQ(summary["outstandingRenderTextures"], 0);
}
