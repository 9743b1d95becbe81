// The riding scene's ground cover: grass on the meadows, rocks scattered on the slopes, none of
// either on the riding line or at the start, all on the composed ground.
#include <string>
#include <vector>

#include "demo_world.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"

namespace rivlo::testing {
namespace {

struct DemoGroundCover : ::testing::Test, DemoWorld {
    void SetUp() override {
        world.scenes().LoadScene("ride");
        world.Tick(1.0f / kFps);
        ASSERT_EQ(world.scenes().activeSceneName(), "ride");
        Play(0.5);  // the composition, its readbacks and the object frames
    }
    // The grass density at world (x, z).
    int GrassAt(float x, float z) {
        engine::TerrainTile* t = TileAt(x, z);
        if (!t || t->terrainData->detailPrototypes.empty()) return -1;
        const engine::Vector3 corner = t->GetPosition();
        const int res = t->terrainData->detailWidth();
        const int cx = static_cast<int>((x - corner.x) / t->terrainData->size.x * static_cast<float>(res));
        const int cz = static_cast<int>((z - corner.z) / t->terrainData->size.z * static_cast<float>(res));
        return t->terrainData->GetDetailLayer(cx, cz, 1, 1, 0)[0];
    }
};

TEST_F(DemoGroundCover, GrassGrowsOnTheMeadowsButNotOnTheRidingLine) {
    // Detail cells are 0.5 m: a density of 24 a cell is about three-quarters of a clump a
    // square metre, as the 1 m cells of the smaller world gave with 96.
    EXPECT_GT(GrassAt(-100, 60), 20) << "the flat meadow west of the course";
    EXPECT_GT(GrassAt(-120, 250), 20) << "the north-west meadow, south-east of the lake";
    EXPECT_EQ(GrassAt(0, 10), 0) << "the start and the riding line";
    EXPECT_EQ(GrassAt(30, 120), 0) << "the S-bend";
}

TEST_F(DemoGroundCover, RocksLieOnTheSlopesAndNeverOnTheRidingLine) {
    engine::SceneObject* rocks = world.Find("SlopeRocks (Container)");
    ASSERT_NE(rocks, nullptr);
    const auto& placed = rocks->transform().children();
    EXPECT_GT(placed.size(), 50u);
    for (engine::Transform* r : placed) {
        const engine::Vector3 p = r->position();
        EXPECT_FALSE(p.x > -5 && p.x < 45 && p.z > -5 && p.z < 180) << "rock on the riding line at " << p.x << "," << p.z;
        engine::TerrainTile* t = TileAt(p.x, p.z);
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(p.y, t->SampleHeight(p), 0.35f) << "on the ground (sunk at most 0.2 m)";
    }
}

}  // namespace
}  // namespace rivlo::testing
