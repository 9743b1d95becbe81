// The shipped rider on a leaning bike: the arm IK keeps the hands on the grips and the bones
// keep their lengths, whatever the lean and the pose the controller picks.
#include <cmath>

#include "bike/biker_animation_controller.hpp"
#include "bike/rivlo_bike_controller.hpp"
#include "engine/animation/animator.hpp"
#include "bike_test_world.hpp"

namespace rivlo::testing {
namespace {

using engine::HumanBodyBones;
using engine::Quaternion;
using engine::Transform;

// The test sets lean, steering and speed itself, ticks once, then compares each hand with its grip
// and each arm bone with its length at the start.
TEST(RiderIK, HandsStayOnTheGripsWhileTheBikeLeans) {
    BikeTestWorld w;
    w.LoadObjects(R"({"name": "Bike", "components": [{"type": "RivloBikeController", "enabled": false}],
               "children": [{"name": "Lean", "children": [
                 {"template": "templates/rider.json", "name": "Rider", "overrides": [
                   {"component": "BikerAnimationController", "fields": {"bikeController": "Bike"}}]}]}]})");
    auto& bike = w.Get<RivloBikeController>("Bike");
    bike.bikeIsGrounded = true;
    auto& rider = w.Get<BikerAnimationController>("Bike/Lean/Rider");
    auto& animator = w.Get<engine::Animator>("Bike/Lean/Rider");
    Transform& lean = w.Object("Bike/Lean").transform();

    struct Arm {
        HumanBodyBones upper, lower, hand;
        Transform* grip;
        float upperLength = 0, lowerLength = 0;
    };
    Arm arms[] = {{HumanBodyBones::LeftUpperArm, HumanBodyBones::LeftLowerArm, HumanBodyBones::LeftHand, rider.leftHandTarget},
                  {HumanBodyBones::RightUpperArm, HumanBodyBones::RightLowerArm, HumanBodyBones::RightHand, rider.rightHandTarget}};
    // The reference lengths are taken before the first tick, from the pose the template was loaded
    // in, so they are free of anything the solver does.
    for (Arm& a : arms) {
        ASSERT_NE(a.grip, nullptr);
        a.upperLength = engine::Distance(animator.GetBoneTransform(a.upper)->position(), animator.GetBoneTransform(a.lower)->position());
        a.lowerLength = engine::Distance(animator.GetBoneTransform(a.lower)->position(), animator.GetBoneTransform(a.hand)->position());
    }

    for (int frame = 0; frame < 150; ++frame) {
        const float t = frame * 0.02f;
        const float leanAngle = 30 * std::sin(2 * t);
        bike.currentLeanAngle = leanAngle;
        // Steering opposes the lean, with a dead band of 5 degrees on either side. At frame 25, t
        // is 0.5 and the lean about 25 degrees, so the input is -1; near upright it is 0.
        bike.CurrentSteerInput = leanAngle > 5 ? -1 : (leanAngle < -5 ? 1 : 0);
        bike.localBikeVelocity = {0, 0, frame < 75 ? 4.0f : 14.0f};  // normal, then high-speed poses
        // The whole bike also moves 0.16 m each frame. Hands solved against the previous frame's
        // grips would trail by about that much, far outside the 2 mm allowed below.
        w.Object("Bike").transform().SetPosition({0, 0.4f, 8 * t});
        lean.SetLocalRotation(Quaternion::Euler(0, 0, leanAngle));
        // The tick has to follow all the writes above, since the hands are compared with grips
        // that those writes have already moved.
        w.Tick();
        for (const Arm& a : arms) {
            const Transform& hand = *animator.GetBoneTransform(a.hand);
            ExpectNear(hand.position(), a.grip->position(), 2e-3f, "hand on its grip at frame " + std::to_string(frame));
            const Transform& upper = *animator.GetBoneTransform(a.upper);
            const Transform& lower = *animator.GetBoneTransform(a.lower);
            // A hand could also reach its grip by stretching the arm. Holding both bones to a
            // tenth of a millimetre means the solver may only turn them.
            EXPECT_NEAR(engine::Distance(upper.position(), lower.position()), a.upperLength, 1e-4f);
            EXPECT_NEAR(engine::Distance(lower.position(), hand.position()), a.lowerLength, 1e-4f);
        }
    }
}

}  // namespace
}  // namespace rivlo::testing
