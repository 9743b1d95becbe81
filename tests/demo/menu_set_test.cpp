// The menu's showroom stands in a small composed set: one tile shaped, painted and planted by
// its stamps when the menu loads, the stage on flat ground at its middle and the bikes on the
// stage, the hills, trees and road behind them where the showroom camera looks.
#include <cmath>
#include <string>
#include <vector>

#include "demo_world.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/geoloom.hpp"

namespace rivlo::testing {
namespace {

using engine::Vector3;

struct MenuSet : ::testing::Test, DemoWorld {
    int finished = 0;
    int listener = 0;
    engine::TerrainTile* tile = nullptr;

    void SetUp() override {
        listener = Geoloom::OnFinishedUpdating.AddListener([this] { ++finished; });
        world.scenes().LoadScene("menu");
        world.Tick(1.0f / kFps);  // the load completes in the next frame
        ASSERT_EQ(world.scenes().activeSceneName(), "menu");
        Play(0.2);  // the composition, its readbacks and the spawn frames
        engine::SceneObject* t = world.Find("Set/Tile");
        ASSERT_NE(t, nullptr);
        tile = t->GetComponent<engine::TerrainTile>();
        ASSERT_NE(tile, nullptr);
    }
    void TearDown() override { Geoloom::OnFinishedUpdating.RemoveListener(listener); }

    float Ground(float x, float z) { return tile->SampleHeight({x, 0, z}); }
    engine::Bounds MeshBounds(const char* path) {
        auto* r = Get<engine::MeshRenderer>(path);
        EXPECT_NE(r, nullptr) << path;
        return r ? r->bounds() : engine::Bounds{};
    }
    // The strongest layer at world (x, z).
    std::string LayerAt(float x, float z) {
        const engine::TerrainData& d = *tile->terrainData;
        const Vector3 corner = tile->GetPosition();
        const int ax = static_cast<int>((x - corner.x) / d.size.x * static_cast<float>(d.alphamapResolution));
        const int ay = static_cast<int>((z - corner.z) / d.size.z * static_cast<float>(d.alphamapResolution));
        int strongest = 0;
        for (int l = 1; l < d.alphamapLayers(); ++l)
            if (d.GetAlpha(ax, ay, l) > d.GetAlpha(ax, ay, strongest)) strongest = l;
        return d.layers[static_cast<std::size_t>(strongest)]->name;
    }
    int GrassAt(float x, float z) {
        const engine::TerrainData& d = *tile->terrainData;
        const Vector3 corner = tile->GetPosition();
        const int res = d.detailWidth();
        const int cx = static_cast<int>((x - corner.x) / d.size.x * static_cast<float>(res));
        const int cz = static_cast<int>((z - corner.z) / d.size.z * static_cast<float>(res));
        return d.GetDetailLayer(cx, cz, 1, 1, 0)[0];
    }
};

TEST_F(MenuSet, TheSetComposesWhenTheMenuLoads) {
    EXPECT_EQ(finished, 1) << "one composition, finished within the first frames";
    struct Case {
        const char* where;
        float x, z, low, high;
    };
    const Case cases[] = {
        {"the showroom yard", 0, 0, 0, 0.01f},        {"the road behind the stage", 0, 13, 0, 0.05f},
        {"the left hill's top", -42, 72, 11, 12.5f},  {"the right hill's top", 38, 82, 15, 16.5f},
        {"the mesa behind", 0, 92, 6, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_GE(Ground(c.x, c.z), c.low);
        EXPECT_LE(Ground(c.x, c.z), c.high);
    }
    EXPECT_EQ(LayerAt(0, 0), "Dirt") << "the yard under the stage";
    EXPECT_EQ(LayerAt(0, 13), "Dirt") << "the road's verge";
    EXPECT_EQ(LayerAt(-30, 40), "Grass");
    EXPECT_EQ(LayerAt(38, 57), "Rock") << "the right hill's flank";
    EXPECT_GT(GrassAt(-20, 30), 0) << "grass on the meadow";
    EXPECT_EQ(GrassAt(2, 2), 0) << "none in the showroom";

    // Trees and rocks stand behind the showroom, never on the stage or the road.
    const auto& trees = tile->terrainData->treeInstances;
    EXPECT_GT(trees.size(), 5u);
    const Vector3 size = tile->terrainData->size, corner = tile->GetPosition();
    for (const auto& tree : trees) {
        const float x = corner.x + tree.position.x * size.x, z = corner.z + tree.position.z * size.z;
        EXPECT_GT(std::hypot(x, z), 8) << "tree in the showroom at " << x << "," << z;
        EXPECT_GT(z, 4) << "trees stay behind the stage";
    }
    engine::SceneObject* rocks = world.Find("Rocks (Container)");
    ASSERT_NE(rocks, nullptr);
    EXPECT_GT(rocks->transform().children().size(), 3u);
    for (engine::Transform* r : rocks->transform().children()) {
        const Vector3 p = r->position();
        EXPECT_GT(std::hypot(p.x, p.z), 8) << "rock in the showroom at " << p.x << "," << p.z;
        EXPECT_NEAR(p.y, Ground(p.x, p.z), 0.35f) << "on the ground (sunk at most 0.2 m)";
    }
    EXPECT_NE(world.Find("Set/Road/Lane"), nullptr);
    EXPECT_EQ(world.log().Count(engine::LogLevel::Error), 0) << Problems();
    EXPECT_EQ(world.log().Count(engine::LogLevel::Warning), 0) << Problems();
}

TEST_F(MenuSet, TheStageStandsOnTheGroundAndTheBikesOnTheStage) {
    const engine::Bounds stage = MeshBounds("Bikes/Platform");
    ASSERT_GT(stage.size().x, 1);
    // The ground is flat under the whole stage, at its base.
    for (float x : {stage.min().x, 0.0f, stage.max().x})
        for (float z : {stage.min().z, 0.0f, stage.max().z}) EXPECT_NEAR(Ground(x, z), stage.min().y, 0.01f) << x << "," << z;
    // Either bike, shown in turn, rests its wheels on the stage's top.
    for (const char* bike : {"Bikes/Sport/Model", "Bikes/Tourer/Model"}) {
        SCOPED_TRACE(bike);
        const engine::Bounds b = MeshBounds(bike);
        EXPECT_NEAR(b.min().y, stage.max().y, 0.05f);
        EXPECT_LT(std::hypot(b.center.x, b.center.z), stage.size().x / 2) << "over the stage";
    }
}

}  // namespace
}  // namespace rivlo::testing
