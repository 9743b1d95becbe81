// A ride into a wall in a headless world: the bike crashes, the ragdoll tumbles and comes to
// rest on the ground in one piece, the cameras watch its hips, and reset brings it all back.
#include <cmath>
#include <vector>

#include "bike/camera_controller.hpp"
#include "bike/ragdoll_activator.hpp"
#include "bike/reset_bike.hpp"
#include "bike/rivlo_bike_controller.hpp"
#include "engine/animation/animator.hpp"
#include "engine/camera/camera_brain.hpp"
#include "engine/camera/virtual_camera.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/physics/rigidbody.hpp"
#include "bike_test_world.hpp"

namespace rivlo::testing {
namespace {

using engine::Transform;
using engine::Vector3;

// The wall's face leans 10 degrees over the road, so the bike's nose meets it above the middle
// of its collider.
const char* kWallRide = R"(
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [200, 1, 200]}}]},
  {"name": "Wall", "position": [0, 2, 30], "rotation": [-10, 0, 0], "components": [{"type": "BoxCollider", "fields": {"size": [12, 5, 1]}}]},
  {"name": "Spawn", "children": [
    {"name": "Bike", "position": [0, 0.4, 0], "components": [
      {"type": "Rigidbody", "fields": {"mass": 180, "useGravity": false, "drag": 0, "constraints": "FreezeRotation"}},
      {"type": "RivloBikeController", "enabled": false},
      {"type": "RagdollActivator", "fields": {"bikeController": "Spawn/Bike",
         "cameraController": {"object": "Spawn/Bike/Rig", "component": "CameraController"},
         "dummyBikeTemplate": "templates/dummy_bike.json", "characterRagdollTemplate": "templates/ragdoll.json",
         "characterAnimator": {"object": "Spawn/Bike/Rotator/Lean/Rider", "component": "Animator"}}}],
     "children": [
      {"name": "Rotator", "children": [{"name": "Lean", "children": [
        {"name": "Body", "components": [{"type": "CapsuleCollider", "fields": {"center": [0, 0.45, 0], "radius": 0.25, "height": 1.2, "direction": 2}}]},
        {"template": "templates/rider.json", "name": "Rider", "overrides": [
          {"component": "BikerAnimationController", "fields": {"bikeController": "Spawn/Bike"}}]}]}]},
      {"template": "templates/camera_rig.json", "name": "Rig", "overrides": [
        {"component": "CameraController", "fields": {"bikeController": "Spawn/Bike"}},
        {"path": "ChaseCamera", "component": "VirtualCamera", "fields": {"follow": "Spawn/Bike", "lookAt": "Spawn/Bike"}},
        {"path": "SideCamera", "component": "VirtualCamera", "fields": {"follow": "Spawn/Bike", "lookAt": "Spawn/Bike"}}]}]}]},
  {"name": "MainCamera", "components": [{"type": "Camera"}, {"type": "CameraBrain"}]},
  {"name": "Switcher", "components": [{"type": "BikeSwitcher", "fields": {"bikes": ["Spawn/Bike"]}},
    {"type": "ResetBike", "fields": {"bikeSwitcher": "Switcher"}}]})";

// The test runs in four stages on one world: drive until the activator reports a crash, follow the
// pieces for 300 frames, check that they lie still with the camera on the hips, then reset and
// check the bike. Each stage starts from the state the one before it left, so their order matters.
TEST(RagdollScenario, RideIntoAWallTumbleToRestAndReset) {
    BikeTestWorld w;
    w.LoadObjects(kWallRide);
    auto& bike = w.Get<RivloBikeController>("Spawn/Bike");
    auto* rb = bike.GetComponent<engine::Rigidbody>();
    // The scene loads the bike controller disabled, and the test fills in these references by
    // hand. ragdollActivator and cameraController are not set here but are dereferenced just
    // below, so they must already be filled in when LoadObjects returns.
    bike.bikeReferences.BikeRb = rb;
    bike.bikeReferences.collider = w.Object("Spawn/Bike/Rotator/Lean/Body").GetComponent<engine::CapsuleCollider>();
    bike.bikeReferences.Rotator = &w.Object("Spawn/Bike/Rotator").transform();
    bike.bikeReferences.LeanTransform = &w.Object("Spawn/Bike/Rotator/Lean").transform();
    bike.bikeIsGrounded = true;
    RagdollActivator& activator = *bike.bikeReferences.ragdollActivator;
    CameraController& rig = *bike.bikeReferences.cameraController;
    auto& brain = w.Get<engine::CameraBrain>("MainCamera");
    int crashes = 0;
    // Attached before the first driven frame so that no crash is missed. The counter is captured
    // by reference, and a crash announced twice would show as 2 in the check after the loop.
    activator.onRagdollActivated.AddListener([&] { ++crashes; });

    // 20 m/s towards the wall, 30 m away.
    for (int frame = 0; frame < 150 && !activator.isRagdollActivated; ++frame) {
        // Both velocities are written before each tick, which holds the speed up to the impact. At
        // 0.02 s a frame the bike covers 0.4 m, so it meets the wall after roughly 75 frames; the
        // limit of 150 leaves twice that before the test gives up.
        rb->SetVelocity({0, 0, 20});
        bike.localBikeVelocity = {0, 0, 20};
        w.Tick();
    }
    // Fatal on failure, because everything below works on the instances that the crash creates.
    // The message tells how far the bike got.
    ASSERT_TRUE(activator.isRagdollActivated) << "bike at z " << bike.transform().position().z;
    EXPECT_EQ(crashes, 1);
    // The bike is switched off rather than destroyed, so bike, activator and rig stay valid
    // through the tumble and the reset.
    EXPECT_FALSE(bike.sceneObject().activeSelf());
    engine::SceneObject* ragdoll = activator.characterRagdollInstance;
    ASSERT_NE(ragdoll, nullptr);
    Transform* hips = ragdoll->GetComponent<engine::Animator>()->GetBoneTransform(engine::HumanBodyBones::Hips);
    // A copy of the position, not a reference: the hips move on, and the distances below are
    // measured from this fixed point.
    const Vector3 crashPoint = hips->position();

    std::vector<engine::Rigidbody*> bodies;
    ragdoll->GetComponentsInChildren(bodies);
    activator.bikeRagdollInstance->GetComponentsInChildren(bodies);
    // These pointers are gathered once and reused in each of the 300 frames, so the pieces have to
    // live that long. The reset removes them, and nothing below it may touch bodies, colliders or
    // hips.
    ASSERT_EQ(bodies.size(), 16u);
    std::vector<engine::Collider*> colliders;
    ragdoll->GetComponentsInChildren(colliders);
    activator.bikeRagdollInstance->GetComponentsInChildren(colliders);

    // Six seconds of tumbling: nothing flies off, nothing sinks into the ground.
    float lowest = 1e9f, farthest = 0;
    // The extremes are kept over all frames, not just read at the end, so a piece that sinks or
    // shoots away for one frame and then returns still fails. The start values 1e9 and 0 give way
    // to the first real samples.
    for (int frame = 0; frame < 300; ++frame) {
        w.Tick();
        for (engine::Collider* c : colliders) lowest = std::fmin(lowest, c->bounds().min().y);
        for (engine::Rigidbody* b : bodies) farthest = std::fmax(farthest, engine::Distance(b->position(), crashPoint));
    }
    // Bounding boxes of tilted shapes reach a few centimetres below their contact.
    EXPECT_GT(lowest, -0.1f) << "fell into the ground";
    EXPECT_LT(farthest, 12.0f) << "exploded";
    for (engine::Rigidbody* b : bodies) {
        EXPECT_LT(b->velocity().Length(), 0.3f) << b->sceneObject().name() << " still moving";
        EXPECT_LT(b->position().y, 1.5f) << b->sceneObject().name() << " not on the ground";
        // Z 30 is the depth of the wall's centre, so a body that ended up behind the wall fails
        // here.
        EXPECT_LT(b->position().z, 30.0f) << b->sceneObject().name() << " went through the wall";
    }
    // The live camera watches the hips from its chase distance.
    EXPECT_EQ(brain.activeCamera(), rig.cameras[0]);
    // The scene points this camera at the bike, so finding the hips here shows that the crash
    // redirected it. The pointers are compared, so another bone at the same place would not do.
    EXPECT_EQ(rig.cameras[0]->Follow(), hips);
    const float watchDistance = engine::Distance(brain.output().position, hips->position());
    EXPECT_GT(watchDistance, 4.0f);
    EXPECT_LT(watchDistance, 8.0f);
    EXPECT_EQ(rig.smoothFOV, rig.smoothFOV);  // finite, not NaN

    // Reset: the bike is back at the spawn, at rest, and the cameras on it.
    w.Get<ResetBike>("Switcher").ResetCurrentBike();
    // The 100 frames give the camera time to travel back before its distance is measured.
    w.Tick(100);
    EXPECT_FALSE(activator.isRagdollActivated);
    EXPECT_EQ(w.CountNamed("Ragdoll"), 0);
    EXPECT_EQ(w.CountNamed("DummyBike"), 0);
    // The target is the origin, where Spawn stands, and not the bike's own starting height of 0.4.
    // The bike has no gravity, and its capsule ends at 0.45 - 0.25 = 0.2 above its origin, clear
    // of the ground, so it stays within a millimetre only if the reset also stopped it.
    ExpectNear(bike.transform().position(), Vector3::Zero(), 1e-3f, "bike at the spawn");
    EXPECT_EQ(rig.cameras[0]->Follow(), &bike.transform());
    const float bikeDistance = engine::Distance(brain.output().position, bike.transform().position());
    EXPECT_GT(bikeDistance, 4.0f);
    EXPECT_LT(bikeDistance, 8.0f);
}

}  // namespace
}  // namespace rivlo::testing
