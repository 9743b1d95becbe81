// The shared bike ridden on the throttle into a wall: the crash handler on the bike takes over,
// the rider's ragdoll comes to rest in one piece, the camera rig watches it, and reset puts the
// bike back on the road.
#include <cmath>
#include <vector>

#include "bike/camera_controller.hpp"
#include "bike/ragdoll_activator.hpp"
#include "bike/reset_bike.hpp"
#include "bike_ride_scene.hpp"
#include "engine/animation/animator.hpp"
#include "engine/camera/camera_brain.hpp"
#include "engine/camera/virtual_camera.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene/assets.hpp"

namespace rivlo::testing {
namespace {

using engine::KeyCode;
using engine::Vector3;

// One run goes through the whole sequence: ride, crash, settling, reset and riding again. Each
// stage starts from the state left by the one before, so their order can't be changed.
TEST_F(RideFixture, ThrottleIntoAWallCrashesAndResetRidesAgain) {
    // The wall leans 10 degrees over the road, 60 m ahead.
    Ride(Scene(GroundObject() + "," + BikeObject(kRideHeight) + R"(,
      {"name": "Wall", "position": [0, 2, 60], "rotation": [-10, 0, 0], "components": [{"type": "BoxCollider", "fields": {"size": [12, 5, 1]}}]},
      {"template": "templates/camera_rig.json", "name": "Rig", "overrides": [
        {"component": "CameraController", "fields": {"bikeController": "Bike"}},
        {"path": "ChaseCamera", "component": "VirtualCamera", "fields": {"follow": "Bike", "lookAt": "Bike"}},
        {"path": "SideCamera", "component": "VirtualCamera", "fields": {"follow": "Bike", "lookAt": "Bike"}}]},
      {"name": "MainCamera", "components": [{"type": "Camera"}, {"type": "CameraBrain"}]},
      {"name": "Switcher", "components": [{"type": "BikeSwitcher", "fields": {"bikes": ["Bike"]}},
        {"type": "ResetBike", "fields": {"bikeSwitcher": "Switcher"}}]})"));
    // The crash handler joins the bike as a scene would place it on the bike's root.
    auto& activator = bike->sceneObject().AddComponent<RagdollActivator>();
    // The handler is wired by hand with what a scene would put in its fields, all of it before the
    // next frame runs. The rig has already been linked to the bike during loading, so it is taken
    // from there.
    activator.bikeController = bike;
    activator.cameraController = bike->bikeReferences.cameraController;
    activator.dummyBikeTemplate = t.world.assets().LoadTemplate("templates/dummy_bike.json");
    activator.characterRagdollTemplate = t.world.assets().LoadTemplate("templates/ragdoll.json");
    activator.characterAnimator = &t.Get<engine::Animator>("Bike/Rotator/Wheelie/Lean/Rider");
    // The link back from the bike is set as well, so code that starts from the bike's references
    // can reach the handler.
    bike->bikeReferences.ragdollActivator = &activator;
    CameraController& rig = *activator.cameraController;
    auto& brain = t.Get<engine::CameraBrain>("MainCamera");
    Frames(1);

    Key(KeyCode::W, true);
    float impactSpeed = 0;
    // The limit of 1500 frames ends the ride if the bike misses the wall. The assertion after the
    // loop then reports how far it got.
    for (int frame = 0; frame < 1500 && !activator.isRagdollActivated; ++frame) {
        // The speed is read before the frame runs, so after the loop it holds the speed with which
        // the bike entered the crash frame. Once the crash has happened, the bike is switched off
        // and its speed says nothing about the impact.
        impactSpeed = rb->velocity().Length();
        t.Tick();
    }
    Key(KeyCode::W, false);
    ASSERT_TRUE(activator.isRagdollActivated) << "bike at z " << bike->transform().position().z;
    EXPECT_GT(impactSpeed, 10.0f);
    EXPECT_FALSE(bike->sceneObject().activeSelf());
    engine::SceneObject* ragdoll = activator.characterRagdollInstance;
    ASSERT_NE(ragdoll, nullptr);
    engine::Transform* hips = ragdoll->GetComponent<engine::Animator>()->GetBoneTransform(engine::HumanBodyBones::Hips);
    // This is a copy of where the hips were in the crash frame. The transform itself moves on with
    // the ragdoll.
    const Vector3 crashPoint = hips->position();
    std::vector<engine::Rigidbody*> bodies;
    ragdoll->GetComponentsInChildren(bodies);
    activator.bikeRagdollInstance->GetComponentsInChildren(bodies);

    std::vector<engine::Collider*> colliders;
    ragdoll->GetComponentsInChildren(colliders);
    activator.bikeRagdollInstance->GetComponentsInChildren(colliders);
    // The start value is higher than anything in the scene, so the first bounds replace it.
    float lowest = 1e9f;
    for (int frame = 0; frame < 300; ++frame) {
        t.Tick();
        // The minimum runs over each of the 300 frames, so a part that dips into the ground and
        // comes back up is caught as well.
        for (engine::Collider* c : colliders) lowest = std::fmin(lowest, c->bounds().min().y);
    }
    // Bounding boxes of tilted shapes reach a few centimetres below their contact.
    EXPECT_GT(lowest, -0.1f) << "fell into the ground";
    // To count as at rest, a body has to be slow, low and within 12 m of the crash point. A body
    // lying still on top of the wall or thrown far away would pass one check but fail another.
    for (engine::Rigidbody* b : bodies) {
        EXPECT_LT(b->velocity().Length(), 0.3f) << b->sceneObject().name() << " still moving";
        EXPECT_LT(b->position().y, 1.5f) << b->sceneObject().name() << " not on the ground";
        EXPECT_LT(engine::Distance(b->position(), crashPoint), 12.0f) << b->sceneObject().name() << " flew off";
    }
    EXPECT_EQ(rig.cameras[0]->Follow(), hips);
    // The distance is measured from the brain's output, the final view, so it covers the way from
    // the rig's target to the picture and not just the target pointer.
    const float watch = engine::Distance(brain.output().position, hips->position());
    EXPECT_GT(watch, 4.0f);
    EXPECT_LT(watch, 8.0f);

    // The reset is called directly, as this scene sets no buttons.
    t.Get<ResetBike>("Switcher").ResetCurrentBike();
    Frames(1);
    EXPECT_TRUE(bike->sceneObject().activeSelf());
    EXPECT_EQ(rig.cameras[0]->Follow(), &bike->transform());
    // The bike has no parent, so the reset takes it to the world's origin, about 60 m back from
    // the wall.
    EXPECT_LT(std::fabs(bike->transform().position().z), 0.5f);
    // The key was released after the crash, so this is a new press on a bike that has come back
    // from being switched off.
    Key(KeyCode::W, true);
    Frames(2);
    EXPECT_GT(bike->localBikeVelocity.z, 2.0f) << "the bike rides again";
}

}  // namespace
}  // namespace rivlo::testing
