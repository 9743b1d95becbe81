// The riding scene's hedgerows: bushes scattered on two meadows and a fence of posts beside the
// track, all on the composed ground, the posts solid and evenly spaced in one line, none of
// them on the riding line.
#include <algorithm>
#include <string>
#include <vector>

#include "demo_world.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/terrain/terrain_tile.hpp"

namespace rivlo::testing {
namespace {

struct DemoHedgerows : ::testing::Test, DemoWorld {
    void SetUp() override {
        world.scenes().LoadScene("ride");
        world.Tick(1.0f / kFps);
        ASSERT_EQ(world.scenes().activeSceneName(), "ride");
        Play(0.5);  // the composition, its readbacks and the object frames
    }
    std::vector<engine::Transform*> Placed(const std::string& stamp) {
        engine::SceneObject* c = world.Find(stamp + " (Container)");
        EXPECT_NE(c, nullptr) << stamp;
        return c ? c->transform().children() : std::vector<engine::Transform*>{};
    }
    float GroundAt(engine::Vector3 p) {
        std::vector<engine::TerrainTile*> tiles;
        world.Find("Terrain")->GetComponentsInChildren<engine::TerrainTile>(tiles);
        for (engine::TerrainTile* t : tiles) {
            const engine::Bounds b = t->worldBounds();
            if (p.x >= b.min().x && p.x < b.max().x && p.z >= b.min().z && p.z < b.max().z) return t->SampleHeight(p);
        }
        ADD_FAILURE() << "no tile under " << p.x << "," << p.z;
        return 0;
    }
    static bool OnTheRidingLine(engine::Vector3 p) { return p.x > -5 && p.x < 45 && p.z > -5 && p.z < 222; }
};

TEST_F(DemoHedgerows, BushesGrowOnTheTwoMeadowsOnTheGround) {
    struct Meadow {
        const char* stamp;
        float x0, x1, z0, z1;
    };
    for (const Meadow m : {Meadow{"WestMeadowBushes", -240, -60, 210, 260}, Meadow{"EastMeadowBushes", 70, 130, 130, 250}}) {
        const std::vector<engine::Transform*> bushes = Placed(m.stamp);
        EXPECT_GT(bushes.size(), 20u) << m.stamp;
        for (engine::Transform* b : bushes) {
            const engine::Vector3 p = b->position();
            EXPECT_TRUE(p.x >= m.x0 && p.x <= m.x1 && p.z >= m.z0 && p.z <= m.z1) << m.stamp << " at " << p.x << "," << p.z;
            EXPECT_FALSE(OnTheRidingLine(p));
            EXPECT_NEAR(p.y, GroundAt(p), 0.2f) << "sunk 5 … 15 cm";
            EXPECT_EQ(b->sceneObject().GetComponent<engine::BoxCollider>(), nullptr) << "bushes are ridden through";
        }
    }
}

TEST_F(DemoHedgerows, AFenceOfSolidPostsStandsInOneLineBesideTheTrack) {
    std::vector<engine::Transform*> posts = Placed("TrackFence");
    ASSERT_GT(posts.size(), 60u);
    std::sort(posts.begin(), posts.end(), [](engine::Transform* a, engine::Transform* b) { return a->position().z < b->position().z; });
    for (std::size_t i = 0; i < posts.size(); ++i) {
        const engine::Vector3 p = posts[i]->position();
        // Placements come back as half floats: tile uv steps of up to 2⁻¹¹, 12.5 cm on 256 m, so
        // a spacing is off by up to one step.
        EXPECT_NEAR(p.x, 52.28f, 0.04f) << "post " << i;
        EXPECT_TRUE(p.z >= 90 && p.z <= 170) << p.z << ": north of the road, south of the hollow";
        EXPECT_NEAR(p.y, GroundAt(p), 0.02f);
        // Rails run +z to the next post, 256 / 213 m on.
        if (i > 0) {
            EXPECT_NEAR(p.z - posts[i - 1]->position().z, 256.0f / 213.0f, 0.13f) << "post " << i;
        }
        const engine::Vector3 rails = posts[i]->TransformVector({0, 0, 1});
        EXPECT_NEAR(rails.z, 1.0f, 1e-3f) << "rails towards +z";
        EXPECT_NE(posts[i]->sceneObject().GetComponent<engine::BoxCollider>(), nullptr);
        EXPECT_FALSE(OnTheRidingLine(p));
    }
}

}  // namespace
}  // namespace rivlo::testing
