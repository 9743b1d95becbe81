// Edits of template files reach a watched scene: the scene instances a set, the set instances
// the hills, and a hill moved in the hills' file moves in the world, recomposing only its tiles;
// a hills file that does not read is refused by name and the world stays; an added hill reloads.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/gpu/render_texture.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "scene_watch.hpp"
#include "support/test_world.hpp"
#include "terrain_session.hpp"

namespace fs = std::filesystem;
using rivlo::app::SceneEditOutcome;

namespace {

std::string Stamp(const std::string& name, float x, const std::string& mode = "Add") {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) +
           R"(, 0, 32], "scale": [16, 6, 16], "components": [{"type": "HeightStamp", "fields": {"stampImage": "stamps/round_hill.png", "mode": ")" +
           mode + R"(", "version": 2, "falloff": {"filterType": "Box"}}}]})";
}

// The hills' template: a hill at `hillX` and a knoll on the third tile, and `more` after them.
std::string Hills(float hillX, const std::string& mode = "Add", const std::string& more = "") {
    return R"({"root": {"name": "Hills", "children": [)" + Stamp("Hill", hillX, mode) + ", " + Stamp("Knoll", 160) + more + "]}}";
}

// Three 64 m tiles in a row along x, and the set.
const char* kScene = R"({"objects": [{"name": "Terrain", "components": [{"type": "Geoloom"}], "children": [
  {"name": "A", "position": [0, 0, 0], "components": [{"type": "TerrainTile", "fields": {"terrainData": {"size": [64, 20, 64], "heightmapResolution": 33, "alphamapResolution": 32}}}]},
  {"name": "B", "position": [64, 0, 0], "components": [{"type": "TerrainTile", "fields": {"terrainData": {"size": [64, 20, 64], "heightmapResolution": 33, "alphamapResolution": 32}}}]},
  {"name": "C", "position": [128, 0, 0], "components": [{"type": "TerrainTile", "fields": {"terrainData": {"size": [64, 20, 64], "heightmapResolution": 33, "alphamapResolution": 32}}}]},
  {"template": "set.json"}]}]})";

struct TemplateWorld {
    fs::path dir = engine::testing::TestFolder("template-watch");
    fs::path scene = dir / "scene.json", hills = dir / "hills.json";
    rivlo::app::TerrainSession session{fs::path(RIVLO_SOURCE_DIR) / "assets", 2, false};

    TemplateWorld() {
        fs::create_directories(dir);
        std::ofstream(scene) << kScene;
        std::ofstream(dir / "set.json") << R"({"root": {"name": "Set", "children": [{"template": "hills.json"}]}})";
        std::ofstream(hills) << Hills(32);
        std::string error;
        EXPECT_TRUE(session.Load(scene, error) && session.ComposeAll(error)) << error;
    }
    rivlo::app::SceneEditResult Edit(const std::string& hillsText) {
        std::ofstream(hills) << hillsText;
        return rivlo::app::ApplySceneEdit(session, {kScene, {hills}, false});
    }
    float PeakOf(const char* tile) {
        const engine::RenderTexture& h = session.world().Find(std::string("Terrain/") + tile)
                                             ->GetComponent<engine::TerrainTile>()->terrainData->heightmapTexture();
        float peak = 0;
        for (int z = 0; z < h.Height(); ++z)
            for (int x = 0; x < h.Width(); ++x) peak = std::max(peak, h.LoadChannel(x, z, 0));
        return peak;
    }
};

}  // namespace

TEST(TemplateWatch, AHillMovedInANestedTemplateMovesAndRecomposesOnlyItsTiles) {
    TemplateWorld w;
    ASSERT_GT(w.PeakOf("A"), 0.1f);
    ASSERT_EQ(w.PeakOf("B"), 0.0f);

    const auto moved = w.Edit(Hills(96));
    ASSERT_EQ(moved.outcome, SceneEditOutcome::Recomposed) << moved.message;
    EXPECT_NE(moved.message.find(w.hills.string() + ": Terrain/Set/Hills/Hill changed; recomposed"), std::string::npos)
        << moved.message << "\n(only the hill changed, not the knoll beside it)";
    EXPECT_EQ(w.PeakOf("A"), 0.0f);
    EXPECT_GT(w.PeakOf("B"), 0.1f);

    // Once the first composition's box is behind it, a move within tile B recomposes the tiles
    // under the hill's old and new places and the previous move's box: A and B, never C.
    w.Edit(Hills(100));
    const float knoll = w.PeakOf("C");
    const auto again = w.Edit(Hills(90));
    ASSERT_EQ(again.outcome, SceneEditOutcome::Recomposed) << again.message;
    EXPECT_NE(again.message.find("Terrain/Set/Hills/Hill changed; recomposed 1 tiles (Terrain/B)"), std::string::npos)
        << again.message;
    EXPECT_EQ(w.PeakOf("C"), knoll);
}

TEST(TemplateWatch, ABrokenTemplateIsRefusedByNameAndAnAddedHillReloads) {
    TemplateWorld w;
    const float peak = w.PeakOf("A");

    const auto bad = w.Edit(Hills(96, "Upwards"));
    EXPECT_EQ(bad.outcome, SceneEditOutcome::Rejected);
    EXPECT_NE(bad.message.find(w.hills.string() + ": /root/children/0"), std::string::npos) << bad.message;
    EXPECT_NE(bad.message.find("keeping the last good world"), std::string::npos) << bad.message;
    EXPECT_EQ(w.PeakOf("A"), peak);
    EXPECT_EQ(w.PeakOf("B"), 0.0f);

    // The last good templates were kept: the fixed file applies in place.
    const auto fixed = w.Edit(Hills(96));
    ASSERT_EQ(fixed.outcome, SceneEditOutcome::Recomposed) << fixed.message;
    EXPECT_EQ(fixed.message.find("reload"), std::string::npos) << fixed.message;
    EXPECT_GT(w.PeakOf("B"), 0.1f);

    const auto added = w.Edit(Hills(96, "Add", ", " + Stamp("Mound", 32)));
    ASSERT_EQ(added.outcome, SceneEditOutcome::Recomposed) << added.message;
    EXPECT_NE(added.message.find("reloaded"), std::string::npos) << added.message;
    EXPECT_NE(w.session.world().Find("Terrain/Set/Hills/Mound"), nullptr);
    EXPECT_GT(w.PeakOf("A"), 0.1f);
}

TEST(TemplateWatch, TheGameFollowsTheTemplatesOfItsActiveScene) {
    TemplateWorld w;
    rivlo::app::ActiveSceneWatch watch;
    watch.Update(w.session.world());
    std::this_thread::sleep_for(std::chrono::milliseconds(250));  // past the poll interval, and a new time stamp
    std::ofstream(w.hills) << Hills(96);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    watch.Update(w.session.world());
    for (int i = 0; i < 30; ++i) w.session.world().Tick(1.0f / 60);
    EXPECT_EQ(w.PeakOf("A"), 0.0f);
    EXPECT_GT(w.PeakOf("B"), 0.1f);
}
