// The riding scene's road: laid from the generated pieces when the scene loads, with guard
// rails on its two bends, lamps along it, and colliders the bikes ride on.
#include <cmath>
#include <string>
#include <vector>

#include "demo_world.hpp"
#include "engine/core/raycast_hit.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/scene/scene_object.hpp"
#include "terrain/roads/road.hpp"

namespace rivlo::testing {
namespace {

using engine::Vector3;

struct DemoRoad : ::testing::Test, DemoWorld {
    void SetUp() override {
        world.scenes().LoadScene("ride");
        world.Tick(1.0f / kFps);
        ASSERT_EQ(world.scenes().activeSceneName(), "ride");
        Play(0.1);
        engine::SceneObject* o = world.Find("Terrain/DemoRoad/StartRoad");
        ASSERT_NE(o, nullptr);
        road = o->GetComponent<Road>();
        ASSERT_NE(road, nullptr);
    }
    // The road collider straight below a point, if any.
    engine::MeshCollider* RoadBelow(Vector3 at, float& height) {
        engine::RaycastHit hit;
        if (!world.system<engine::PhysicsWorld>().Raycast(at, {0, -1, 0}, hit, 20)) return nullptr;
        height = hit.point.y;
        auto* c = dynamic_cast<engine::MeshCollider*>(hit.collider);
        return c && c->transform().IsChildOf(road->transform()) ? c : nullptr;
    }
    Road* road = nullptr;
};

TEST_F(DemoRoad, PiecesRailsAndLampsAreLaidAlongTheSpline) {
    int pieces = 0, lamps = 0, posts = 0;
    std::vector<int> railed;  // pieces followed by a guard rail
    for (const engine::ObjectHandle& h : road->children) {
        engine::SceneObject* o = h.Get();
        ASSERT_NE(o, nullptr);
        if (o->name() == "Asphalt") ++pieces;
        if (o->name() == "Lamp") ++lamps;
        if (o->name() == "GuardRail") {
            railed.push_back(pieces - 1);
            for (engine::Transform* child : o->transform().children())
                if (child->sceneObject().name().rfind("Post", 0) == 0 && child->sceneObject().activeSelf()) ++posts;
        }
    }
    EXPECT_EQ(pieces, 26);  // 313 m in pieces of about 12 m
    EXPECT_EQ(railed, (std::vector<int>{2, 3, 4, 6, 7, 8})) << "rails on the two bends only";
    EXPECT_EQ(posts, 18);
    EXPECT_EQ(lamps, 8);  // every 40 m from 10 m
    float height = 0;
    for (Vector3 at : {Vector3{0, 10, 10}, Vector3{0, 10, 18}, Vector3{58, 10, 100}}) {
        EXPECT_NE(RoadBelow(at, height), nullptr) << at.x << " " << at.z;
        EXPECT_NEAR(height, 4.05f, 0.01f) << "the asphalt 5 cm above the meadow";
    }
    EXPECT_EQ(world.log().Count(engine::LogLevel::Error), 0);
    EXPECT_EQ(world.log().Count(engine::LogLevel::Warning), 0);
}

TEST_F(DemoRoad, TheDemoRideStartsOnTheRoad) {
    ScriptFile("inputs/demo.txt");
    Play(1.5);
    const Vector3 bike = world.Find("SpawnPoint/Sport")->transform().position();
    EXPECT_GT(bike.z, 2) << "the bike has set off";
    EXPECT_LT(std::fabs(bike.x), 3) << "between the kerbs";
    float height = 0;
    // Beside the bike (straight down would hit the bike itself).
    EXPECT_NE(RoadBelow({bike.x + 1.2f, bike.y + 1, bike.z}, height), nullptr) << "riding on the asphalt at z " << bike.z;
    EXPECT_NEAR(height, 4.05f, 0.01f);
}

}  // namespace
}  // namespace rivlo::testing
