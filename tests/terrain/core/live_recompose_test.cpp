// Live recomposition: an edited scene applied to the running world recomposes only the tiles
// under what moved, and ends where a fresh composition of the edited file ends.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_patch.hpp"
#include "engine/gpu/render_texture.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "game_registry.hpp"
#include "support/test_world.hpp"
#include "terrain/core/data_cache.hpp"
#include "terrain/core/geoloom.hpp"

using namespace rivlo;

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kTiles = 3;
constexpr float kTileSize = 64;

// Tiles written back by each composition, by name.
class WriteBackLog : public CompositionObserver {
public:
    void BeforeWriteBack(engine::TerrainTile& tile, const DataCache&) override {
        written.insert(tile.sceneObject().name());
    }
    std::set<std::string> written;
};

// A 3 × 3 world of 64 m tiles with a plateau in the middle and a bump at `bump` (x, z).
std::string SceneText(float bumpX, float bumpZ) {
    std::string tiles;
    for (int z = 0; z < kTiles; ++z)
        for (int x = 0; x < kTiles; ++x) {
            if (!tiles.empty()) tiles += ",\n";
            tiles += R"({"name": "T)" + std::to_string(x) + std::to_string(z) + R"(", "position": [)" +
                     std::to_string(x * kTileSize) + ", 0, " + std::to_string(z * kTileSize) +
                     R"(], "components": [{"type": "TerrainTile", "fields": {"terrainData": {"size": [64, 40, 64], "heightmapResolution": 33, "alphamapResolution": 32}}}]})";
        }
    auto stamp = [](const std::string& name, float x, float z, float size, float height) {
        return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", 0, " + std::to_string(z) +
               R"(], "scale": [)" + std::to_string(size) + ", " + std::to_string(height) + ", " + std::to_string(size) +
               R"(], "components": [{"type": "HeightStamp", "fields": {"stampImage": "assets/stamps/round_hill.png", "mode": "Add", "version": 2, "falloff": {"filterType": "Box"}}}]})";
    };
    return R"({"scene": "live", "objects": [{"name": "Terrain", "components": [{"type": "Geoloom"}], "children": [
)" + tiles + ",\n" +
           stamp("Plateau", 96, 96, 24, 8) + ",\n" + stamp("Bump", bumpX, bumpZ, 20, 5) + "]}]}";
}

struct LiveWorld {
    engine::World world{Settings()};
    WriteBackLog log;
    std::string text;

    static engine::WorldSettings Settings() {
        engine::WorldSettings s = engine::testing::IsolatedWorldSettings("live-recompose");
        s.assetRoot = RIVLO_SOURCE_DIR;
        s.workerThreads = 2;
        return s;
    }
    explicit LiveWorld(std::string sceneText) : text(std::move(sceneText)) {
        world.log().EchoToStderr(false);
        RegisterGameTypes(world.types());
        const std::filesystem::path file = engine::testing::TestFolder("live-recompose") / "live.json";
        std::ofstream(file) << text;
        EXPECT_TRUE(world.scenes().LoadSceneFileNow(file));
        composer().observer = &log;
        Settle();
    }
    Geoloom& composer() { return *world.Find("Terrain")->GetComponent<Geoloom>(); }
    // Ticks until the composer has nothing left to do.
    void Settle() {
        for (int i = 0; i < 30; ++i) world.Tick(kFrame);
        EXPECT_FALSE(composer().IsModifyingTerrain() || composer().needUpdate);
    }
    // The tile's composed heights (its GPU copy; the CPU copy follows a few tiles a frame).
    const engine::RenderTexture& Heights(int x, int z) {
        return world.Find("Terrain/T" + std::to_string(x) + std::to_string(z))
            ->GetComponent<engine::TerrainTile>()
            ->terrainData->heightmapTexture();
    }
};

}  // namespace

TEST(LiveRecompose, MovedStampRecomposesOnlyItsTilesAndMatchesAFreshComposition) {
    // The first composition covers the box around both stamps: tiles (0..1, 0..1).
    LiveWorld live(SceneText(32, 32));  // the bump in tile (0, 0), the plateau in (1, 1)
    EXPECT_EQ(live.log.written, (std::set<std::string>{"T00", "T01", "T10", "T11"}));

    // The bump moves to tile (0, 2): the box around its old and new footprints covers the
    // tiles (0, 0..2); the culling rule grows that box by the previous composition's, which
    // reaches over (1, 0..2). The column x = 2 is left alone.
    live.log.written.clear();
    const std::string moved = SceneText(32, 160);
    const engine::ScenePatchResult r = engine::PatchScene(live.world, moved, "live.json");
    ASSERT_EQ(r.outcome, engine::ScenePatchOutcome::Patched) << r.message;
    EXPECT_EQ(r.changedObjects, std::vector<std::string>{"Terrain/Bump"});
    live.Settle();
    const std::set<std::string> recomposedTiles{"T00", "T01", "T02", "T10", "T11", "T12"};
    EXPECT_EQ(live.log.written, recomposedTiles);

    LiveWorld fresh(moved);
    for (int z = 0; z < kTiles; ++z)
        for (int x = 0; x < kTiles; ++x) {
            const bool recomposed = recomposedTiles.count("T" + std::to_string(x) + std::to_string(z)) == 1;
            const engine::RenderTexture& a = live.Heights(x, z);
            const engine::RenderTexture& b = fresh.Heights(x, z);
            const int n = a.Width();
            int worst = 0;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const int codes = static_cast<int>(std::lround(std::fabs(a.LoadChannel(i, j, 0) - b.LoadChannel(i, j, 0)) * 65535));
                    const bool border = i == 0 || j == 0 || i == n - 1 || j == n - 1;
                    if (recomposed || !border) {
                        ASSERT_EQ(codes, 0) << "tile " << x << "," << z << " at " << i << "," << j;
                    }
                    worst = std::max(worst, codes);
                }
            EXPECT_LE(worst, 1) << "tile " << x << "," << z;
        }
}

TEST(LiveRecompose, EditsThatThePatchCannotExpressOrCannotReadChangeNothing) {
    LiveWorld live(SceneText(32, 32));
    const float before = live.Heights(0, 0).LoadChannel(16, 16, 0);
    live.log.written.clear();

    const engine::ScenePatchResult same = engine::PatchScene(live.world, live.text + "\n", "live.json");
    EXPECT_EQ(same.outcome, engine::ScenePatchOutcome::Unchanged);

    std::string broken = SceneText(160, 32);
    broken.replace(broken.find("\"mode\": \"Add\""), 13, "\"mode\": \"Sideways\"");
    const engine::ScenePatchResult bad = engine::PatchScene(live.world, broken, "live.json");
    EXPECT_EQ(bad.outcome, engine::ScenePatchOutcome::Invalid);
    EXPECT_NE(bad.message.find("live.json"), std::string::npos) << bad.message;

    std::string renamed = live.text;
    renamed.replace(renamed.find("\"Bump\""), 6, "\"Knoll\"");
    const engine::ScenePatchResult structural = engine::PatchScene(live.world, renamed, "live.json");
    EXPECT_EQ(structural.outcome, engine::ScenePatchOutcome::NeedsReload);
    EXPECT_FALSE(structural.message.empty());

    live.Settle();
    EXPECT_TRUE(live.log.written.empty()) << "nothing was invalidated";
    EXPECT_EQ(live.Heights(0, 0).LoadChannel(16, 16, 0), before);
    EXPECT_NE(live.world.Find("Terrain/Bump"), nullptr);
    EXPECT_EQ(live.world.Find("Terrain/Knoll"), nullptr);
}
