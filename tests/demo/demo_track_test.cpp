// The riding scene's dirt track and lake: the track is painted dirt along its spline on the
// flat meadow (which its carving keeps flat), and the lake's basin, bounded by a spline area,
// sinks to its floor inside the outline with sand on it while the meadow around it stays.
#include <memory>

#include "demo_world.hpp"
#include "engine/core/raycast_hit.hpp"
#include "engine/physics/height_field_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/splat_stamps.hpp"
#include "terrain/splines/spline_path.hpp"

namespace rivlo::testing {
namespace {

struct DemoTrack : ::testing::Test, DemoWorld {
    void SetUp() override {
        world.scenes().LoadScene("ride");
        world.Tick(1.0f / kFps);
        ASSERT_EQ(world.scenes().activeSceneName(), "ride");
        Play(0.1);
    }
    float GroundAt(float x, float z) {
        engine::RaycastHit hit;
        EXPECT_TRUE(world.system<engine::PhysicsWorld>().Raycast({x, 80, z}, {0, -1, 0}, hit, 200));
        EXPECT_NE(dynamic_cast<engine::HeightFieldCollider*>(hit.collider), nullptr) << x << ", " << z;
        return hit.point.y;
    }
};

TEST_F(DemoTrack, TheDirtTrackIsPaintedAlongItsSplineAndTheMeadowStaysFlat) {
    SplinePath* track = Get<SplinePath>("Terrain/Track/DirtTrack");
    ASSERT_NE(track, nullptr);
    ASSERT_NE(track->layer, nullptr);
    struct Case {
        const char* where;
        float x, z;
        bool dirt;
    };
    const Case cases[] = {
        {"the start straight, past the road's end", 0.5f, 24, true},   {"before the S-bend", 0.5f, 60, true},
        {"the run to the wall", 33.5f, 145, true}, {"beside the start straight", 9.5f, 10, false},
        {"beside the run", 26.5f, 145, false},     {"past the track's end", 34.5f, 172, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        if (c.dirt) EXPECT_GE(LayerAt(track->layer, c.x, c.z), 230);
        else EXPECT_EQ(LayerAt(track->layer, c.x, c.z), 0);
        EXPECT_NEAR(GroundAt(c.x, c.z), 4.0f, 0.02f) << "carved at the meadow's own height";
    }
    EXPECT_EQ(world.log().Count(engine::LogLevel::Error), 0) << Problems();
}

TEST_F(DemoTrack, TheLakeSinksInsideItsOutlineOnlyWithSandOnItsBed) {
    TextureStamp* sand = Get<TextureStamp>("Terrain/Paint/Sand");
    ASSERT_NE(sand, nullptr);
    EXPECT_NEAR(GroundAt(-205, 345), 1.2f, 0.05f) << "the floor, deep inside the outline";
    EXPECT_NEAR(GroundAt(-205, 300), 1.2f, 0.05f);
    EXPECT_GT(GroundAt(-236, 355), 1.3f) << "the shore rises near the outline";
    EXPECT_NEAR(GroundAt(-250, 345), 4.0f, 0.02f) << "the meadow beyond it";
    EXPECT_NEAR(GroundAt(-205, 436), 4.0f, 0.02f);
    EXPECT_GE(LayerAt(sand->layer, -205, 345), 250);
    EXPECT_EQ(LayerAt(sand->layer, -250, 345), 0);
}

}  // namespace
}  // namespace rivlo::testing
