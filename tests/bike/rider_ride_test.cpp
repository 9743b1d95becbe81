// The rider inside the shared bike template on a real ride: throttle and steering lean the bike,
// and the hands stay on the grips of the turning handlebar throughout.
#include <cmath>

#include "bike/biker_animation_controller.hpp"
#include "bike_ride_scene.hpp"
#include "engine/animation/animator.hpp"

namespace rivlo::testing {
namespace {

using engine::HumanBodyBones;
using engine::KeyCode;

// Here the real controller drives the bike from key presses, so lean and steering come out of the
// ride instead of being set by the test.
TEST_F(RideFixture, RiderKeepsHandsOnTheGripsThroughLeaningTurns) {
    RideOnFlat();
    const char* rider = "Bike/Rotator/Wheelie/Lean/Rider";
    auto& pose = t.Get<BikerAnimationController>(rider);
    auto& animator = t.Get<engine::Animator>(rider);
    ASSERT_EQ(pose.bikeController, bike);
    const engine::Transform* handlebar = bike->bikeReferences.BikeSteering;
    ASSERT_NE(handlebar, nullptr);
    // The grip hangs under the handlebar, so it swings with the steering and the hands have to
    // follow it.
    EXPECT_TRUE(pose.leftHandTarget->IsChildOf(*handlebar));

    Key(KeyCode::W, true);
    Frames(2);
    float maxLean = 0, maxSteer = 0;
    for (int frame = 0; frame < 300; ++frame) {
        if (frame == 60) Key(KeyCode::A, true);
        // The comma keeps both calls under the one condition: A is let go in the same frame as D
        // goes down, and the bike is steered first one way, then the other.
        if (frame == 150) Key(KeyCode::A, false), Key(KeyCode::D, true);
        t.Tick();
        maxLean = std::fmax(maxLean, std::fabs(bike->currentLeanAngle));
        maxSteer = std::fmax(maxSteer, std::fabs(Signed(handlebar->localEulerAngles().y)));
        for (auto [hand, grip] : {std::pair{HumanBodyBones::LeftHand, pose.leftHandTarget},
                                  std::pair{HumanBodyBones::RightHand, pose.rightHandTarget}}) {
            // Read after the tick, when both the steering and the arms are up to date for this
            // frame.
            const engine::Vector3 at = animator.GetBoneTransform(hand)->position();
            EXPECT_LT(engine::Distance(at, grip->position()), 2e-3f) << "frame " << frame;
        }
    }
    // These last checks guard the loop above: on a bike that went straight, upright or slowly,
    // hands on the grips would prove little.
    EXPECT_GT(maxLean, 10.0f) << "the bike never leaned";
    EXPECT_GT(maxSteer, 1.0f) << "the handlebar never turned";
    EXPECT_GT(pose.currentSpeed, pose.normalSpeedThreshold);
}

}  // namespace
}  // namespace rivlo::testing
