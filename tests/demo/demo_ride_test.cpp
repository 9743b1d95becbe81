// The demo script on the riding scene, loaded through the build list as the game does: the
// story that `rivlo` prints as its summary really happens where the world map says. The sport
// bike rides the start straight, jumps the ramp, follows the dirt track's bends and is thrown
// off at a tree of the grove; the reset brings it back, and the touring bike rides the road.
#include <cmath>
#include <limits>

#include "bike/camera_controller.hpp"
#include "bike/ragdoll_activator.hpp"
#include "bike/rivlo_bike_controller.hpp"
#include "demo_world.hpp"
#include "engine/animation/animator.hpp"
#include "engine/camera/camera_brain.hpp"
#include "engine/camera/virtual_camera.hpp"
#include "engine/core/raycast_hit.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "game/kazasesi.hpp"
#include "terrain/roads/road.hpp"
#include "terrain/splines/spline_path.hpp"

namespace rivlo::testing {
namespace {

using engine::Vector3;

struct DemoRide : ::testing::Test, DemoWorld {
    // Distance from (x, z) to the nearest tree of the composed tiles, in metres.
    float NearestTree(Vector3 p) {
        float best = std::numeric_limits<float>::max();
        std::vector<engine::TerrainTile*> tiles;
        world.Find("Terrain")->GetComponentsInChildren<engine::TerrainTile>(tiles);
        for (engine::TerrainTile* t : tiles) {
            const Vector3 corner = t->GetPosition(), size = t->terrainData->size;
            for (const engine::TreeInstance& tree : t->terrainData->treeInstances)
                best = std::min(best, std::hypot(corner.x + tree.position.x * size.x - p.x, corner.z + tree.position.z * size.z - p.z));
        }
        return best;
    }
    // Distance from p to the nearest tree the instancer placed with a collider.
    float NearestPlacedTree(Vector3 p) {
        float best = std::numeric_limits<float>::max();
        std::vector<engine::CapsuleCollider*> trunks;
        world.Find("Terrain/Woods")->GetComponentsInChildren<engine::CapsuleCollider>(trunks);
        for (engine::CapsuleCollider* c : trunks) {
            const Vector3 at = c->transform().position();
            best = std::min(best, std::hypot(at.x - p.x, at.z - p.z));
        }
        return best;
    }
    // True when the road's asphalt lies under a point beside the bike (straight down would hit
    // the bike itself).
    bool OnRoad(const engine::SceneObject& bike, const Road& road) {
        const Vector3 p = bike.transform().position();
        engine::RaycastHit hit;
        if (!world.system<engine::PhysicsWorld>().Raycast({p.x + 1.2f, p.y + 1, p.z}, {0, -1, 0}, hit, 4)) return false;
        auto* c = dynamic_cast<engine::MeshCollider*>(hit.collider);
        return c && c->transform().IsChildOf(road.transform());
    }
};

TEST_F(DemoRide, TheDemoScriptRidesTheTrackJumpsCrashesAtATreeResetsAndRidesTheRoad) {
    world.scenes().LoadScene("ride");
    world.Tick(1.0f / kFps);  // the load completes in the next frame
    ASSERT_EQ(world.scenes().activeSceneName(), "ride");
    ScriptFile("inputs/demo.txt");
    RagdollActivator* sport = Get<RagdollActivator>("SpawnPoint/Sport");
    ASSERT_NE(sport, nullptr);
    const Road* road = Get<Road>("Terrain/DemoRoad/StartRoad");
    ASSERT_NE(road, nullptr);
    const SplinePath* track = Get<SplinePath>("Terrain/Track/DirtTrack");
    ASSERT_NE(track, nullptr);
    engine::SceneObject& sportBike = *world.Find("SpawnPoint/Sport");
    engine::SceneObject& tourerBike = *world.Find("SpawnPoint/Tourer");
    const Vector3 spawn = world.Find("SpawnPoint")->transform().position();

    double crashedAt = -1;
    Vector3 crashPoint;
    float hipsToTree = -1, placedTreeToCrash = -1;
    float cameraToHips = -1;
    bool followsHips = false;
    float speedAtGearTwo = 0;
    double rampFlight = 0, onTrack = 0, onRoadSport = 0, onRoadTourer = 0;
    float trackReach = 0;  // how far north the sport bike rode on the dirt
    Play(30, [&](double t) {
        constexpr double dt = 1.0 / kFps;
        if (sportBike.activeSelf() && !sport->isRagdollActivated) {
            const Vector3 p = sportBike.transform().position();
            auto* bike = sportBike.GetComponent<RivloBikeController>();
            if (!bike->bikeIsGrounded && p.z > 25 && p.z < 60 && std::fabs(p.x) < 5) rampFlight += dt;
            if (LayerAt(track->layer, p.x, p.z) >= 200) {
                onTrack += dt;
                trackReach = std::max(trackReach, p.z);
            }
            if (OnRoad(sportBike, *road)) onRoadSport += dt;
        }
        if (tourerBike.activeSelf() && OnRoad(tourerBike, *road)) onRoadTourer += dt;
        if (crashedAt < 0 && sport->isRagdollActivated) {
            crashedAt = t;
            crashPoint = sportBike.transform().position();
            placedTreeToCrash = NearestPlacedTree(crashPoint);
        }
        // A second after the crash the cameras watch the tumbling rider, thrown among the trees.
        if (crashedAt > 0 && cameraToHips < 0 && t >= crashedAt + 1) {
            ASSERT_NE(sport->characterRagdollInstance, nullptr);
            ASSERT_NE(sport->bikeRagdollInstance, nullptr);
            auto* hips = sport->characterRagdollInstance->GetComponent<engine::Animator>()->GetBoneTransform(
                engine::HumanBodyBones::Hips);
            CameraController* rig = sport->cameraController;
            followsHips = rig && rig->cameras[0]->Follow() == hips;
            cameraToHips = engine::Distance(Get<engine::CameraBrain>("MainCamera")->output().position, hips->position());
            hipsToTree = NearestTree(hips->position());
        }
        if (speedAtGearTwo == 0 && summary().topGear >= 2) speedAtGearTwo = summary().topSpeed;
    });

    const RideSummary& s = summary();
    EXPECT_GT(s.distance, 450) << "the script rides across the world";
    EXPECT_GT(s.topSpeed, 25);
    EXPECT_GE(s.topGear, 3);
    EXPECT_GT(speedAtGearTwo, 12) << "gears follow the speed";

    // The sport bike: the start straight is the road's first metres, then the ramp and the track.
    EXPECT_GT(onRoadSport, 0.8) << "off the spawn on the asphalt";
    EXPECT_GE(s.flights, 1);
    EXPECT_GT(rampFlight, 0.6) << "airborne over the ramp";
    EXPECT_GT(s.longestFlight, 0.6f);
    EXPECT_GT(onTrack, 4) << "seconds on the dirt track";
    EXPECT_GT(trackReach, 150) << "along the track's bends to its end";

    // The crash: in the grove north of the track's end, against a tree the instancer placed
    // with its collider; the rider lands among the trees and the cameras follow him.
    EXPECT_EQ(s.crashes, 1);
    EXPECT_GT(crashedAt, 9.5) << "not before the grove";
    EXPECT_LT(crashedAt, 11);
    EXPECT_GT(crashPoint.z, 190) << "in the grove";
    EXPECT_LT(crashPoint.z, 222);
    EXPECT_LT(placedTreeToCrash, 1.5f) << "a solid trunk at the crash";
    EXPECT_GE(hipsToTree, 0);
    EXPECT_LT(hipsToTree, 6) << "the rider thrown near a tree";
    EXPECT_TRUE(followsHips);
    EXPECT_GT(cameraToHips, 2);
    EXPECT_LT(cameraToHips, 12);
    EXPECT_TRUE(Get<Kazasesi>("CrashSound")->sesCaldi) << "the crash sound plays outside the bike";

    // Reset put the sport bike back on the spawn point; the switch left the tourer riding.
    EXPECT_EQ(s.resets, 1);
    EXPECT_EQ(s.bikeChanges, 1);
    EXPECT_EQ(s.bikesRidden, 2);
    EXPECT_FALSE(sport->isRagdollActivated);
    EXPECT_EQ(sport->characterRagdollInstance, nullptr);
    EXPECT_FALSE(sportBike.activeSelf());
    EXPECT_LT(engine::Distance(sportBike.transform().position(), spawn), 0.5f);
    ASSERT_TRUE(tourerBike.activeSelf());
    EXPECT_EQ(world.system<RideStats>().activeBike(), Get<RivloBikeController>("SpawnPoint/Tourer"));

    // The tourer rides the road north-east from the start and along the east hill's flank.
    EXPECT_GT(onRoadTourer, 10) << "seconds on the asphalt";
    EXPECT_GT(tourerBike.transform().position().x, 200) << "far along the road to the east";

    EXPECT_EQ(world.log().Count(engine::LogLevel::Error), 0) << Problems();
    EXPECT_EQ(world.log().Count(engine::LogLevel::Warning), 0) << Problems();
}

}  // namespace
}  // namespace rivlo::testing
