// The README's live-editing walk-through on the example level: the hill moved south in the
// file recomposes only the east tile under it and says so; the west tile keeps its heights.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "compose_command.hpp"
#include "engine/gpu/render_texture.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "scene_watch.hpp"
#include "terrain_session.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kExample = fs::path(RIVLO_SOURCE_DIR) / "assets/scenes/examples/first_level.json";

// Copies channel 0 texel by texel, z in the outer loop and x in the inner one, so results of two
// calls can be compared with ==. The copy is needed because the texture belongs to the live tile
// and may change with the next edit. The tile must exist under Terrain and carry a TerrainTile,
// since the lookups are dereferenced directly.
std::vector<float> Heights(rivlo::app::TerrainSession& s, const char* tile) {
    const engine::RenderTexture& h =
        s.world().Find(std::string("Terrain/") + tile)->GetComponent<engine::TerrainTile>()->terrainData->heightmapTexture();
    std::vector<float> out;
    for (int z = 0; z < h.Height(); ++z)
        for (int x = 0; x < h.Width(); ++x) out.push_back(h.LoadChannel(x, z, 0));
    return out;
}

}  // namespace

TEST(LevelExampleWatch, MovingTheHillRecomposesOnlyTheEastTile) {
    std::ifstream in(kExample);
    std::stringstream text;
    text << in.rdbuf();
    const std::string before = text.str();
    // Matched as plain text, spacing included, so reformatting this line of the example scene
    // stops the test at the ASSERT below.
    const std::string from = R"("name": "Hill", "position": [60, 0, 20])";
    std::string after = before;
    // Has to come before the replace, which throws std::out_of_range when given npos.
    ASSERT_NE(after.find(from), std::string::npos) << "the README moves this hill";
    after.replace(after.find(from), from.size(), R"("name": "Hill", "position": [60, 0, -10])");

    rivlo::app::TerrainSession session(fs::path(RIVLO_SOURCE_DIR) / "assets", 2, false);
    std::string error;
    // The && keeps ComposeAll from running on a scene that did not load.
    ASSERT_TRUE(session.Load(kExample, error) && session.ComposeAll(error)) << error;
    const std::vector<float> west = Heights(session, "West"), east = Heights(session, "East");

    // The edited text is passed in memory; the test does not write to the example file itself.
    const auto r = rivlo::app::ApplySceneEdit(session, {after, {}, true});
    ASSERT_EQ(r.outcome, rivlo::app::SceneEditOutcome::Recomposed) << r.message;
    EXPECT_NE(r.message.find("Terrain/Hill changed; recomposed 1 tiles (Terrain/East)"), std::string::npos) << r.message;
    // Exact float equality is intended: a tile that was not recomposed keeps every texel, while
    // the east tile needs only one that differs.
    EXPECT_EQ(Heights(session, "West"), west);
    EXPECT_NE(Heights(session, "East"), east);
}

TEST(LevelExampleWatch, TheMapsWrittenAfterAnEditStillCoverEveryTile) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path dir = fs::path(::testing::TempDir()) / ("rivlo-example-watch-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path scene = dir / "first_level.json";
    // The edit thread rewrites the scene, so it works on a copy; overwriting allows for a leftover
    // file at the same path.
    fs::copy_file(kExample, scene, fs::copy_options::overwrite_existing);
    rivlo::app::ComposeOptions o;
    o.assets = fs::path(RIVLO_SOURCE_DIR) / "assets";
    o.scene = scene;
    o.out = dir / "maps";
    o.threads = 2;
    o.watch = true;
    o.watchPolls = 8;
    std::thread edit([&] {
        // Gives RunCompose time to start before the file changes under it.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        std::ifstream in(scene);
        std::stringstream text;
        text << in.rdbuf();
        std::string after = text.str();
        const std::string from = R"("name": "Hill", "position": [60, 0, 20])";
        after.replace(after.find(from), from.size(), R"("name": "Hill", "position": [60, 0, -10])");
        // The temporary stream closes at the end of the statement, so the whole text is written
        // out before the thread ends.
        std::ofstream(scene) << after;
    });
    const int code = rivlo::app::RunCompose(o);
    // Joined before the ASSERT, because a failed ASSERT returns from the test, and destroying a
    // joinable std::thread terminates the process.
    edit.join();
    ASSERT_EQ(code, 0);
    std::ifstream summaryFile(o.out / "summary.json");
    // With exceptions turned off, a missing or malformed summary gives a discarded value, which
    // the is_object check then reports.
    const nlohmann::json summary = nlohmann::json::parse(summaryFile, nullptr, false);
    ASSERT_TRUE(summary.is_object());
    EXPECT_EQ(summary["tiles"].size(), 2u) << "the east tile was recomposed, and the west one is listed still";
    fs::remove_all(dir);
}
