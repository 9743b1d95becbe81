// The riding scene's road: laid from the generated pieces when the scene loads, carved into the
// ground by its spline path from the start north-east and along the east hill's north flank,
// with guard rails on two bends, lamps along it, and colliders the bikes ride on.
#include <cmath>
#include <string>
#include <vector>

#include "demo_world.hpp"
#include "engine/core/raycast_hit.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/terrain/terrain_tile.hpp"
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
    float GroundHeight(float x, float z) {
        engine::TerrainTile* t = TileAt(x, z);
        return t ? t->SampleHeight({x, 0, z}) : -1;
    }
    Road* road = nullptr;
};

TEST_F(DemoRoad, PiecesRailsAndLampsAreLaidAlongTheSpline) {
    int pieces = 0, lamps = 0, posts = 0;
    std::vector<int> railed, railedLeft;  // pieces followed by a guard rail on the right, left
    for (const engine::ObjectHandle& h : road->children) {
        engine::SceneObject* o = h.Get();
        ASSERT_NE(o, nullptr);
        if (o->name() == "Asphalt") ++pieces;
        if (o->name() == "Lamp") ++lamps;
        if (o->name().rfind("GuardRail", 0) == 0) {
            (o->name() == "GuardRail" ? railed : railedLeft).push_back(pieces - 1);
            for (engine::Transform* child : o->transform().children())
                if (child->sceneObject().name().rfind("Post", 0) == 0 && child->sceneObject().activeSelf()) ++posts;
        }
    }
    EXPECT_EQ(pieces, 33);  // 398 m in pieces of about 12 m
    // Rails on the outside of two bends: on the left where the road swings east along the east
    // hill's north flank, on the right where it turns north past the far hill. The first bend,
    // north-east out of the start straight, has none: the dirt track leaves the road there.
    EXPECT_EQ(railed, (std::vector<int>{27, 28, 29, 30, 31}));
    EXPECT_EQ(railedLeft, (std::vector<int>{14, 15, 16, 17}));
    EXPECT_EQ(posts, 3 * static_cast<int>(railed.size() + railedLeft.size()));
    EXPECT_EQ(lamps, 10);  // every 40 m from 10 m
    struct Case {
        const char* where;
        Vector3 at;
        float surface;
    };
    const Case cases[] = {{"north of the start", {0, 10, 10}, 4.05f},
                          {"the start", {0, 10, 18}, 4.05f},
                          {"the east hill's north flank", {140, 20, 100}, 6.55f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        float height = 0;
        EXPECT_NE(RoadBelow(c.at, height), nullptr);
        EXPECT_NEAR(height, c.surface, 0.01f) << "the asphalt 5 cm above the spline";
        EXPECT_NEAR(GroundHeight(c.at.x, c.at.z), c.surface - 0.05f, 0.05f) << "the ground carved to the spline";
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
