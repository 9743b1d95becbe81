// The demo script on the riding scene, loaded through the build list as the game does: the
// story that `rivlo` prints as its summary really happens.
#include <cmath>

#include "bike/camera_controller.hpp"
#include "bike/ragdoll_activator.hpp"
#include "bike/rivlo_bike_controller.hpp"
#include "demo_world.hpp"
#include "engine/animation/animator.hpp"
#include "engine/camera/camera_brain.hpp"
#include "engine/camera/virtual_camera.hpp"
#include "game/kazasesi.hpp"

namespace rivlo::testing {
namespace {

using engine::Vector3;

struct DemoRide : ::testing::Test, DemoWorld {};

TEST_F(DemoRide, TheDemoScriptRidesJumpsCrashesResetsAndChangesBike) {
    world.scenes().LoadScene("ride");
    world.Tick(1.0f / kFps);  // the load completes in the next frame
    ASSERT_EQ(world.scenes().activeSceneName(), "ride");
    ScriptFile("inputs/demo.txt");
    RagdollActivator* sport = Get<RagdollActivator>("SpawnPoint/Sport");
    ASSERT_NE(sport, nullptr);
    const Vector3 spawn = world.Find("SpawnPoint")->transform().position();

    double crashedAt = -1;
    Vector3 crashPoint;
    float cameraToHips = -1;
    bool followsHips = false;
    float speedAtGearTwo = 0;
    Play(30, [&](double t) {
        if (crashedAt < 0 && sport->isRagdollActivated) {
            crashedAt = t;
            crashPoint = world.Find("SpawnPoint/Sport")->transform().position();
        }
        // A second after the crash the cameras watch the tumbling rider.
        if (crashedAt > 0 && cameraToHips < 0 && t >= crashedAt + 1) {
            ASSERT_NE(sport->characterRagdollInstance, nullptr);
            ASSERT_NE(sport->bikeRagdollInstance, nullptr);
            auto* hips = sport->characterRagdollInstance->GetComponent<engine::Animator>()->GetBoneTransform(
                engine::HumanBodyBones::Hips);
            CameraController* rig = sport->cameraController;
            followsHips = rig && rig->cameras[0]->Follow() == hips;
            cameraToHips = engine::Distance(Get<engine::CameraBrain>("MainCamera")->output().position, hips->position());
        }
        if (speedAtGearTwo == 0 && summary().topGear >= 2) speedAtGearTwo = summary().topSpeed;
    });

    const RideSummary& s = summary();
    EXPECT_GT(s.distance, 300) << "the script rides the course";
    EXPECT_GT(s.topSpeed, 25);
    EXPECT_GE(s.topGear, 3);
    EXPECT_GT(speedAtGearTwo, 12) << "gears follow the speed";
    EXPECT_GE(s.flights, 2) << "the ramp, once on each bike";
    EXPECT_GT(s.longestFlight, 0.5f);
    EXPECT_EQ(s.crashes, 1);
    EXPECT_EQ(s.resets, 1);
    EXPECT_EQ(s.bikeChanges, 1);
    EXPECT_EQ(s.bikesRidden, 2);

    // The crash: into the leaning wall, with a ragdoll the cameras follow.
    EXPECT_GT(crashedAt, 17) << "not before the run at the wall";
    EXPECT_LT(crashedAt, 21);
    const Vector3 wall = world.Find("Course/LeaningWall")->transform().position();
    EXPECT_LT(engine::Distance(crashPoint, wall), 3) << "the crash happens at the leaning wall";
    EXPECT_TRUE(followsHips);
    EXPECT_GT(cameraToHips, 2);
    EXPECT_LT(cameraToHips, 12);
    EXPECT_TRUE(Get<Kazasesi>("CrashSound")->sesCaldi) << "the crash sound plays outside the bike";

    // Reset put the sport bike back on the spawn point; the switch left the tourer riding.
    EXPECT_FALSE(sport->isRagdollActivated);
    EXPECT_EQ(sport->characterRagdollInstance, nullptr);
    EXPECT_FALSE(Active("SpawnPoint/Sport"));
    EXPECT_LT(engine::Distance(world.Find("SpawnPoint/Sport")->transform().position(), spawn), 0.5f);
    ASSERT_TRUE(Active("SpawnPoint/Tourer"));
    EXPECT_EQ(world.system<RideStats>().activeBike(), Get<RivloBikeController>("SpawnPoint/Tourer"));
    EXPECT_GT(world.Find("SpawnPoint/Tourer")->transform().position().z, 40) << "ridden on the on-screen throttle";

    EXPECT_EQ(world.log().Count(engine::LogLevel::Error), 0) << Problems();
    EXPECT_EQ(world.log().Count(engine::LogLevel::Warning), 0) << Problems();
}

}  // namespace
}  // namespace rivlo::testing
