// The crash handler: the impact test's strict thresholds, what a crash leaves in the world,
// and how un-ragdoll and reset bring the bike back.
#include <string>
#include <vector>

#include "bike/bike_switcher.hpp"
#include "bike/camera_controller.hpp"
#include "bike/ragdoll_activator.hpp"
#include "bike/reset_bike.hpp"
#include "bike/rivlo_bike_controller.hpp"
#include "engine/animation/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/camera/virtual_camera.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/button.hpp"
#include "bike_test_world.hpp"

namespace rivlo::testing {
namespace {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

// A bike with its rider, crash handler, camera rig and switcher; the bike is held up without
// gravity. `activatorFields` is a JSON fragment.
std::string CrashScene(const std::string& activatorFields = "") {
    // The bike starts at (12, 0.4, 8) in the world, well away from its parent's origin at (10, 0,
    // 5), so a reset is easy to tell from staying put. `activatorFields` comes last in its object,
    // so a key repeated there, such as a template set to null, replaces the value given before it.
    return R"({"name": "Spawn", "position": [10, 0, 5], "children": [
      {"name": "Bike", "position": [2, 0.4, 3], "components": [
        {"type": "Rigidbody", "fields": {"mass": 2, "useGravity": false}},
        {"type": "RivloBikeController", "enabled": false},
        {"type": "AudioSource"},
        {"type": "RagdollActivator", "fields": {"bikeController": "Spawn/Bike",
           "cameraController": {"object": "Spawn/Bike/Rig", "component": "CameraController"},
           "dummyBikeTemplate": "templates/dummy_bike.json", "characterRagdollTemplate": "templates/ragdoll.json",
           "characterAnimator": {"object": "Spawn/Bike/Rotator/Lean/Rider", "component": "Animator"})" +
           (activatorFields.empty() ? "" : ", " + activatorFields) + R"(}}],
       "children": [
        {"name": "Rotator", "children": [{"name": "Lean", "children": [
          {"name": "Body", "components": [{"type": "CapsuleCollider", "fields": {"center": [0, 0.45, 0], "radius": 0.25, "height": 1.2, "direction": 2}}]},
          {"template": "templates/rider.json", "name": "Rider", "overrides": [
            {"component": "BikerAnimationController", "fields": {"bikeController": "Spawn/Bike"}}]}]}]},
        {"template": "templates/camera_rig.json", "name": "Rig", "overrides": [
          {"component": "CameraController", "fields": {"bikeController": "Spawn/Bike"}},
          {"path": "ChaseCamera", "component": "VirtualCamera", "fields": {"follow": "Spawn/Bike", "lookAt": "Spawn/Bike"}},
          {"path": "SideCamera", "component": "VirtualCamera", "fields": {"follow": "Spawn/Bike", "lookAt": "Spawn/Bike"}}]}]}]},
      {"name": "UnRagdollButton", "components": [{"type": "Button"}]},
      {"name": "ResetButton", "components": [{"type": "Button"}]},
      {"name": "Switcher", "components": [{"type": "BikeSwitcher", "fields": {"bikes": ["Spawn/Bike"]}},
        {"type": "ResetBike", "fields": {"bikeSwitcher": "Switcher", "UnRagdollBikeButton": "UnRagdollButton",
           "resetBikeButton": "ResetButton"}}]})";
}

// This is a plain struct and not a gtest fixture, so a test can choose the activator's fields and
// build a fresh world for each case in a loop.
struct CrashFixture {
    BikeTestWorld w;
    RivloBikeController* bike = nullptr;
    RagdollActivator* activator = nullptr;
    engine::Rigidbody* rb = nullptr;
    CameraController* rig = nullptr;
    int activated = 0, reEnabled = 0;

    explicit CrashFixture(const std::string& activatorFields = "") {
        w.LoadObjects(CrashScene(activatorFields));
        bike = &w.Get<RivloBikeController>("Spawn/Bike");
        // The crash handler is taken from the bike's references, which loading has to fill before
        // the first frame.
        activator = bike->bikeReferences.ragdollActivator;
        rb = bike->GetComponent<engine::Rigidbody>();
        // Not part of the bike's scene format yet.
        bike->bikeReferences.BikeRb = rb;
        // The references are set before the first `Tick`, so they are in place when the first
        // frame runs. The collider matters for the impact test too, since its centre is the line
        // between upper and lower half.
        bike->bikeReferences.collider = w.Object("Spawn/Bike/Rotator/Lean/Body").GetComponent<engine::CapsuleCollider>();
        bike->bikeReferences.Rotator = &w.Object("Spawn/Bike/Rotator").transform();
        bike->bikeReferences.LeanTransform = &w.Object("Spawn/Bike/Rotator/Lean").transform();
        bike->bikeAudio.engineSound = bike->GetComponent<engine::AudioSource>();
        rig = bike->bikeReferences.cameraController;
        w.Tick();
        // The counters start after the first frame, so they show what a test itself sets off.
        if (activator) {
            activator->onRagdollActivated.AddListener([this] { ++activated; });
            activator->onBikeReEnabled.AddListener([this] { ++reEnabled; });
        }
    }

    // A first contact as the physics reports it, at a height in the lean frame (the collider's
    // centre is at 0.45).
    void Hit(float relativeSpeed, float impulsePerMass, float contactHeight, bool withContact = true) {
        const Transform& lean = *bike->bikeReferences.LeanTransform;
        engine::ContactPoint contact;
        // The point is placed in the lean frame and turned into world space, as physics would
        // report it. The handler has to undo this to get the height back, so a leaning bike gives
        // the same result as an upright one.
        contact.point = lean.TransformPoint({0, contactHeight, 0.8f});
        engine::Collision c;
        // Both direction vectors have length 1 (0.36 + 0.64), so the arguments are the exact
        // magnitudes.
        c.relativeVelocity = Vector3{0.6f, 0, -0.8f} * relativeSpeed;
        // The bike's mass is 2, so 12 per unit mass makes an impulse of 24. A handler comparing
        // the raw impulse with the limit would give other results in the table below.
        c.impulse = Vector3{0, 0.6f, 0.8f} * (impulsePerMass * rb->mass);
        // The span points at the local `contact` and is valid only during this call. Without it
        // the report holds no contacts.
        if (withContact) c.contacts = std::span<const engine::ContactPoint>(&contact, 1);
        activator->OnCollision(c);
    }
    engine::SceneObject* Ragdoll() { return activator->characterRagdollInstance; }
};

TEST(RagdollCrash, ADestroyedCrashedBikeTakesItsRagdollAndDummyBikeWithIt) {
    CrashFixture f;
    f.activator->ForceActivateRagdoll();
    f.w.Tick();
    ASSERT_EQ(f.w.CountNamed("Ragdoll"), 1);
    ASSERT_EQ(f.w.CountNamed("DummyBike"), 1);
    // The crash has already switched the bike off, so the cleanup has to work from an inactive
    // bike as well.
    f.w.world.Destroy(f.w.Object("Spawn/Bike"));
    f.w.Tick();
    EXPECT_EQ(f.w.CountNamed("Ragdoll"), 0);
    EXPECT_EQ(f.w.CountNamed("DummyBike"), 0);
}

TEST(RagdollImpact, EveryConditionMustHoldStrictly) {
    // Each row starts from a hit that crashes and moves one value to or past its limit. A crash
    // needs a relative speed above 5, an impact above 10 per unit mass and, while bottom contacts
    // are ignored, a contact above 0.45.
    struct Case {
        const char* what;
        float speed, impact, height;
        bool ignoreBottom, contact, crashes;
    };
    const Case cases[] = {
        {"hard hit on the upper half", 6, 12, 0.8f, true, true, true},
        {"relative speed exactly 5", 5, 12, 0.8f, true, true, false},
        {"relative speed 5.01", 5.01f, 12, 0.8f, true, true, true},
        {"impact exactly 10 per unit mass", 6, 10, 0.8f, true, true, false},
        {"impact 10.01 per unit mass", 6, 10.01f, 0.8f, true, true, true},
        {"contact on the lower half", 6, 12, 0.2f, true, true, false},
        {"contact exactly at the centre", 6, 12, 0.45f, true, true, false},
        {"lower half with bottom contacts allowed", 6, 12, 0.2f, false, true, true},
        {"report without contacts", 6, 12, 0.8f, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own world because a crash lasts until the bike is re-enabled.
        // Ignoring bottom contacts is the default, so the field is set only to turn it off.
        CrashFixture f(c.ignoreBottom ? "" : R"("IgnoreBottomCollision": false)");
        // A leaning bike: heights are measured in the lean frame, not the world's.
        f.bike->bikeReferences.LeanTransform->SetLocalRotation(Quaternion::Euler(0, 0, 35));
        f.Hit(c.speed, c.impact, c.height, c.contact);
        EXPECT_EQ(f.activator->isRagdollActivated, c.crashes);
        EXPECT_EQ(f.activated, c.crashes ? 1 : 0);
        // No frame runs after the hit, so the bike has to be switched off inside the collision
        // call.
        EXPECT_EQ(f.bike->sceneObject().activeSelf(), !c.crashes);
    }
}

TEST(RagdollCrash, OneRagdollAndDummyInTheLeanPoseWithTheBikesMotion) {
    CrashFixture f;
    Transform& lean = *f.bike->bikeReferences.LeanTransform;
    // The turn of the rotator and the lean add up, so the lean's world pose differs from that of
    // the bike's root, and the checks can tell which one the instances took.
    f.bike->bikeReferences.Rotator->SetLocalRotation(Quaternion::Euler(0, 30, 0));
    lean.SetLocalRotation(Quaternion::Euler(0, 0, 25));
    f.w.Tick();  // the rider's rig poses the skeleton
    f.rb->SetVelocity({3, 0, 12});
    f.rb->SetAngularVelocity({0, 1, 0.5f});
    // These are copies taken before the crash, for comparison with the instances afterwards.
    const Vector3 leanPosition = lean.position();
    const Quaternion leanRotation = lean.rotation();
    // The rider's pose at the crash: the rig gives its bones back when the bike is switched off.
    const engine::Animator& rider = f.w.Get<engine::Animator>("Spawn/Bike/Rotator/Lean/Rider");
    std::vector<Quaternion> riderPose(engine::kHumanBoneCount);
    // Bones that the rider doesn't have are skipped here and again in the comparison, so their
    // entries are never used.
    for (int i = 0; i < engine::kHumanBoneCount; ++i)
        if (const Transform* t = rider.GetBoneTransform(static_cast<engine::HumanBodyBones>(i))) riderPose[i] = t->rotation();

    f.activator->ForceActivateRagdoll();
    // The second call must do nothing: there is still one of each instance, and the event has
    // fired once.
    f.activator->ForceActivateRagdoll();
    EXPECT_EQ(f.w.CountNamed("Ragdoll"), 1);
    EXPECT_EQ(f.w.CountNamed("DummyBike"), 1);
    EXPECT_EQ(f.activated, 1);
    EXPECT_FALSE(f.bike->sceneObject().activeSelf());
    EXPECT_TRUE(f.rig->sceneObject().activeInHierarchy());  // the rig lives on its own

    for (engine::SceneObject* instance : {f.activator->bikeRagdollInstance, f.Ragdoll()}) {
        ASSERT_NE(instance, nullptr);
        ExpectNear(instance->transform().position(), leanPosition, 1e-5f, instance->name());
        EXPECT_LT(AngleBetween(instance->transform().rotation(), leanRotation), 0.01f);
        std::vector<engine::Rigidbody*> bodies;
        instance->GetComponentsInChildren(bodies);
        // The ragdoll has 15 bodies and the dummy bike has one.
        EXPECT_EQ(bodies.size(), instance == f.Ragdoll() ? 15u : 1u);
        for (engine::Rigidbody* body : bodies) {
            // Each body gets the bike's velocities unchanged. The linear velocity isn't adjusted
            // for the body's distance from the centre, although the bike is spinning. No frame has
            // run, so physics hasn't altered the values yet.
            ExpectNear(body->velocity(), {3, 0, 12}, 1e-6f, body->sceneObject().name());
            ExpectNear(body->angularVelocity(), {0, 1, 0.5f}, 1e-6f, body->sceneObject().name());
        }
    }

    // The ragdoll's bones take the rider's world rotations, not their positions.
    const engine::Animator& ragdoll = *f.Ragdoll()->GetComponent<engine::Animator>();
    int copied = 0;
    for (int i = 0; i < engine::kHumanBoneCount; ++i) {
        const auto bone = static_cast<engine::HumanBodyBones>(i);
        const Transform* a = rider.GetBoneTransform(bone);
        const Transform* b = ragdoll.GetBoneTransform(bone);
        // A bone is compared only if both skeletons have it.
        if (!a || !b) continue;
        ++copied;
        EXPECT_LT(AngleBetween(riderPose[i], b->rotation()), 0.05f) << engine::HumanBoneName(bone);
    }
    // The count keeps the loop from passing without having compared anything.
    EXPECT_EQ(copied, 15);

    // Every camera of the rig follows and looks at the ragdoll's hips.
    Transform* hips = ragdoll.GetBoneTransform(engine::HumanBodyBones::Hips);
    for (engine::VirtualCamera* cam : f.rig->cameras) {
        EXPECT_EQ(cam->Follow(), hips);
        EXPECT_EQ(cam->LookAt(), hips);
    }
}

TEST(RagdollCrash, ReEnablingAnUncrashedBikeChangesNothing) {
    CrashFixture f;
    // Acceleration, lean and velocity are all set to values that a real re-enable would change, so
    // any step that runs by mistake shows up.
    f.bike->canAccelerate = false;
    f.bike->bikeReferences.LeanTransform->SetLocalRotation(Quaternion::Euler(0, 0, 10));
    f.rb->SetVelocity({1, 2, 3});
    f.activator->ReEnableBike();
    // The handler's own reset ignores a bike that hasn't crashed, unlike the reset button, which
    // also works on a bike that is still riding.
    f.activator->ResetBike();
    EXPECT_EQ(f.reEnabled, 0);
    EXPECT_FALSE(f.bike->canAccelerate);
    // The lean was set to 10 degrees, and the limit of 9.9 leaves room for rounding.
    EXPECT_GT(AngleBetween(f.bike->bikeReferences.LeanTransform->localRotation(), Quaternion::Identity()), 9.9f);
    ExpectNear(f.rb->velocity(), {1, 2, 3}, 0, "velocity");
}

TEST(RagdollCrash, UnRagdollLeavesTheBikeWhereItCrashedReadyToRide) {
    CrashFixture f;
    // The bike goes into the crash blocked, leaning, moving and with a raised engine pitch, so
    // each of these has to be put right for it to be ready again.
    f.bike->canAccelerate = false;
    f.bike->bikeAudio.engineSound->SetPitch(1.7f);
    f.bike->bikeReferences.LeanTransform->SetLocalRotation(Quaternion::Euler(0, 0, 30));
    f.rb->SetVelocity({0, 0, 15});
    const Vector3 crashedAt = f.bike->transform().position();
    f.activator->ForceActivateRagdoll();
    // The ragdoll and the dummy bike move on for 20 frames while the bike is off. Their motion
    // must not carry over to the bike's position.
    f.w.Tick(20);

    // The click goes from the button through the `ResetBike` component to the switcher's bike, so
    // this also tests the wiring of the scene.
    f.w.Get<engine::Button>("UnRagdollButton").onClick.Invoke();
    f.w.Tick();
    EXPECT_EQ(f.reEnabled, 1);
    EXPECT_FALSE(f.activator->isRagdollActivated);
    EXPECT_EQ(f.w.CountNamed("Ragdoll"), 0);
    EXPECT_EQ(f.w.CountNamed("DummyBike"), 0);
    EXPECT_TRUE(f.bike->sceneObject().activeSelf());
    ExpectNear(f.bike->transform().position(), crashedAt, 1e-4f, "bike where it crashed");
    ExpectNear(f.rb->velocity(), Vector3::Zero(), 1e-6f, "velocity");
    EXPECT_LT(AngleBetween(f.bike->bikeReferences.LeanTransform->localRotation(), Quaternion::Identity()), 0.01f);
    // Acceleration is switched on, not restored: it was off before the crash.
    EXPECT_TRUE(f.bike->canAccelerate);
    EXPECT_FLOAT_EQ(f.bike->bikeAudio.engineSound->pitch(), f.bike->bikeAudio.minPitch);
    // The scene had both cameras following and looking at the bike's root, so giving up the
    // ragdoll's hips brings them back to it.
    Transform& bikeRoot = f.bike->transform();
    for (engine::VirtualCamera* cam : f.rig->cameras) {
        EXPECT_EQ(cam->Follow(), &bikeRoot);
        EXPECT_EQ(cam->LookAt(), &bikeRoot);
    }
}

TEST(RagdollCrash, ResetPutsTheBikeAtItsParentsOriginCrashedOrNot) {
    for (bool crashed : {true, false}) {
        SCOPED_TRACE(crashed ? "crashed" : "riding");
        CrashFixture f;
        f.bike->bikeReferences.Rotator->SetLocalRotation(Quaternion::Euler(5, 70, 0));
        f.bike->transform().SetLocalRotation(Quaternion::Euler(0, 15, 0));
        f.rb->SetVelocity({4, 0, 9});
        f.rb->SetAngularVelocity({0, 2, 0});
        if (crashed) f.activator->ForceActivateRagdoll();
        f.w.Tick(5);
        // The rotation is read after the five frames, because the bike that is still riding keeps
        // turning during them. The reset has to leave the root's rotation as it is at that moment.
        const Quaternion rootRotation = f.bike->transform().localRotation();

        f.w.Get<engine::Button>("ResetButton").onClick.Invoke();
        f.w.Tick();
        // The event belongs to coming back from a crash, so resetting a riding bike must not fire
        // it.
        EXPECT_EQ(f.reEnabled, crashed ? 1 : 0);
        EXPECT_TRUE(f.bike->sceneObject().activeSelf());
        // The local position becomes zero, which drops the bike's starting height of 0.4 as well
        // as its offset from the parent.
        ExpectNear(f.bike->transform().position(), {10, 0, 5}, 1e-4f, "at the parent's origin");
        EXPECT_LT(AngleBetween(f.bike->transform().localRotation(), rootRotation), 0.01f);
        // The rotator goes back to identity, while the root keeps its rotation.
        EXPECT_LT(AngleBetween(f.bike->bikeReferences.Rotator->localRotation(), Quaternion::Identity()), 0.01f);
        ExpectNear(f.rb->velocity(), Vector3::Zero(), 1e-6f, "velocity");
        ExpectNear(f.rb->angularVelocity(), Vector3::Zero(), 1e-6f, "angular velocity");
        EXPECT_EQ(f.w.CountNamed("Ragdoll"), 0);
    }
}

TEST(RagdollCrash, MissingPiecesLeaveOutTheirPartButTheBikeStillCrashes) {
    {
        SCOPED_TRACE("no ragdoll template");
        // The fragment repeats a key that the scene has already set, and null takes the place of
        // the template.
        CrashFixture f(R"("characterRagdollTemplate": null)");
        f.activator->ForceActivateRagdoll();
        EXPECT_TRUE(f.activator->isRagdollActivated);
        EXPECT_EQ(f.activated, 1);
        EXPECT_EQ(f.w.CountNamed("DummyBike"), 1);
        EXPECT_EQ(f.Ragdoll(), nullptr);
        EXPECT_FALSE(f.bike->sceneObject().activeSelf());
        // Coming back has to work although there is no ragdoll to remove.
        f.activator->ReEnableBike();
        EXPECT_TRUE(f.bike->sceneObject().activeSelf());
    }
    {
        SCOPED_TRACE("no rider animator");
        CrashFixture f(R"("characterAnimator": null)");
        f.activator->ForceActivateRagdoll();
        ASSERT_NE(f.Ragdoll(), nullptr);
        // Without the rider's animator there is no pose to copy, but the cameras still find their
        // target, because the hips come from the ragdoll's own animator.
        EXPECT_EQ(f.rig->cameras[0]->Follow(),
                  f.Ragdoll()->GetComponent<engine::Animator>()->GetBoneTransform(engine::HumanBodyBones::Hips));
    }
}

}  // namespace
}  // namespace rivlo::testing
