// The rider's pose choice, lean offsets, knee spread and reverse stepping, on a rig of bare
// transforms driven by a bike whose state the test sets.
#include <cmath>
#include <string>

#include "bike/biker_animation_controller.hpp"
#include "bike/rivlo_bike_controller.hpp"
#include "engine/core/time.hpp"
#include "bike_test_world.hpp"

namespace rivlo::testing {
namespace {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

// Builds a bike, a set of pose targets and the rig targets that the rider drives. A test sets the
// bike's state, calls Ride to run frames, and reads back from the rig targets what the rider
// decided. Each test gets a fresh fixture, so changes to poses or settings do not carry over.
struct RiderRig : ::testing::Test {
    BikeTestWorld w;
    RivloBikeController* bike = nullptr;
    BikerAnimationController* rider = nullptr;
    float nextX = 0;

    // Every pose target at a place of its own, so that the rig target shows which was chosen.
    Transform* Pose(Transform& parent, const char* name) {
        engine::SceneObject& o = w.world.CreateObject(name, &parent);
        nextX += 1;
        o.transform().SetLocalPosition({nextX, 1, 0});
        return &o.transform();
    }
    Transform* RigTarget(Transform& parent, const char* name) { return &w.world.CreateObject(name, &parent).transform(); }

    // No frame runs in here, so all of the rider's targets are in place before its first tick.
    void SetUp() override {
        engine::SceneObject& b = w.world.CreateObject("Bike");
        bike = &b.AddComponent<RivloBikeController>();
        bike->SetEnabled(false);  // its state is set by the tests
        bike->bikeIsGrounded = true;
        // The lean tests count on this range: a lean of -30 is a full lean, and the offsets they
        // expect are the largest ones.
        bike->bikeSettings.maxLeanAngle = 30;
        Transform& poses = w.world.CreateObject("Poses", &b.transform()).transform();
        poses.SetLocalRotation(Quaternion::Euler(0, 30, 0));  // pose frames differ from the world's
        Transform& rig = w.world.CreateObject("Rig", &b.transform()).transform();

        rider = &w.world.CreateObject("Rider", &b.transform()).AddComponent<BikerAnimationController>();
        BikerAnimationController& r = *rider;
        r.bikeController = bike;
        r.transitionSpeed = 1000;  // rig targets reach their pose in one frame
        // Without stepping, the reverse leg targets stay where Pose put them and can be recognised
        // by position. The stepping test turns it on again.
        r.reverseStepHeight = 0;
        r.reverseStepDistance = 0;
        r.hipTarget_rig = RigTarget(rig, "Hip");
        r.spineRootTarget_rig = RigTarget(rig, "SpineRoot");
        r.spineTipTarget_rig = RigTarget(rig, "SpineTip");
        r.rightLegTarget_rig = RigTarget(rig, "RightLeg");
        r.leftLegTarget_rig = RigTarget(rig, "LeftLeg");
        r.rightHandTarget_rig = RigTarget(rig, "RightHand");
        r.leftHandTarget_rig = RigTarget(rig, "LeftHand");
        r.rightLegHint_rig = RigTarget(rig, "RightHint");
        r.leftLegHint_rig = RigTarget(rig, "LeftHint");
        // The knee hints start at distinct places on either side, because the rider opens the
        // knees relative to where the hints began.
        r.rightLegHint_rig->SetLocalPosition({0.3f, 0.5f, 0.4f});
        r.leftLegHint_rig->SetLocalPosition({-0.3f, 0.5f, 0.4f});
        r.hipIdleTarget = Pose(poses, "hipIdle");
        r.hipNormalSpeedTarget = Pose(poses, "hipNormal");
        r.hipHighSpeedTarget = Pose(poses, "hipHigh");
        r.hipInAirTarget = Pose(poses, "hipInAir");
        r.hipReverseTarget = Pose(poses, "hipReverse");
        r.spineIdleTarget = Pose(poses, "spineIdle");
        r.spineNormalSpeedTarget = Pose(poses, "spineNormal");
        r.spineHighSpeedTarget = Pose(poses, "spineHigh");
        r.spineReverseTarget = Pose(poses, "spineReverse");
        r.spineIdleTarget->SetLocalRotation(Quaternion::Euler(10, 0, 0));
        r.spineNormalSpeedTarget->SetLocalRotation(Quaternion::Euler(20, 0, 0));
        r.spineHighSpeedTarget->SetLocalRotation(Quaternion::Euler(30, 0, 0));
        r.spineReverseTarget->SetLocalRotation(Quaternion::Euler(-10, 0, 0));
        r.leftlegIdleTarget = Pose(poses, "leftIdle");
        r.leftlegInMotionTarget = Pose(poses, "leftMotion");
        r.leftlegReverseTarget = Pose(poses, "leftReverse");
        r.rightlegIdleTarget = Pose(poses, "rightIdle");
        r.rightlegInMotionTarget = Pose(poses, "rightMotion");
        r.rightlegReverseTarget = Pose(poses, "rightReverse");
        r.leftHandTarget = Pose(poses, "leftHand");
        r.rightHandTarget = Pose(poses, "rightHand");
        r.leftHandReverseTarget = Pose(poses, "leftHandReverse");
        r.rightHandReverseTarget = Pose(poses, "rightHandReverse");
    }

    // Sets the speed and then ticks, so the rider sees the new value in the very first frame. A
    // negative speed means rolling backwards.
    void Ride(float forwardSpeed, int frames = 1) {
        bike->localBikeVelocity = {0, 0, forwardSpeed};
        w.Tick(frames);
    }
    static std::string Name(const Transform* t) { return t ? t->sceneObject().name() : "none"; }
    // The pose target whose position the rig target has taken.
    std::string Chosen(const Transform* rigTarget) {
        // Stays "none" when the rig target stands on no pose, for example while it is still
        // between two of them or shifted by a lean. Poses are a whole unit apart and the tolerance
        // is a millimetre, so no more than one can match.
        std::string best = "none";
        // Only children of Poses are considered, which keeps the rig targets from matching
        // themselves. World positions are compared because the two groups hang under different,
        // differently turned parents.
        w.world.ForEachObject([&](engine::SceneObject& o) {
            if (o.transform().parent() && o.transform().parent()->sceneObject().name() == "Poses" &&
                engine::Distance(o.transform().position(), rigTarget->position()) < 1e-3f)
                best = o.name();
        });
        return best;
    }
};

TEST_F(RiderRig, PoseChoiceAtTheSpeedBoundaries) {
    struct Case {
        float speed;
        bool grounded, burnout, reverseLegs;
        const char *hip, *spine, *rightLeg, *rightHand;
    };
    // Speed 1 already counts as normal and 10 as high, while -0.5 is still idle and only -0.6 is
    // reverse. In the air the hips and legs take fixed poses, but spine and hands go on following
    // the speed. A burnout suppresses reversing altogether; switching off the reverse legs returns
    // hips, spine and legs to idle but leaves the hands in reverse.
    const Case cases[] = {
        {0, true, false, true, "hipIdle", "spineIdle", "rightIdle", "rightHand"},
        {0.99f, true, false, true, "hipIdle", "spineIdle", "rightIdle", "rightHand"},
        {1, true, false, true, "hipNormal", "spineNormal", "rightMotion", "rightHand"},
        {9.99f, true, false, true, "hipNormal", "spineNormal", "rightMotion", "rightHand"},
        {10, true, false, true, "hipHigh", "spineHigh", "rightMotion", "rightHand"},
        {-0.5f, true, false, true, "hipIdle", "spineIdle", "rightIdle", "rightHand"},
        {-0.6f, true, false, true, "hipReverse", "spineReverse", "rightReverse", "rightHandReverse"},
        {-0.6f, true, true, true, "hipIdle", "spineIdle", "rightIdle", "rightHand"},
        {-0.6f, true, false, false, "hipIdle", "spineIdle", "rightIdle", "rightHandReverse"},
        {0, false, false, true, "hipInAir", "spineIdle", "rightMotion", "rightHand"},
        {12, false, false, true, "hipInAir", "spineHigh", "rightMotion", "rightHand"},
        {-3, false, false, true, "hipInAir", "spineReverse", "rightMotion", "rightHandReverse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed) + (c.grounded ? "" : " airborne") + (c.burnout ? " burnout" : "") +
                     (c.reverseLegs ? "" : " no reverse legs"));
        // The rows share one rig, so all three flags are written each time and none leaks in from
        // the row before.
        bike->bikeIsGrounded = c.grounded;
        bike->isDoingBurnout = c.burnout;
        rider->useReverseLegAnimation = c.reverseLegs;
        Ride(c.speed);
        EXPECT_EQ(Chosen(rider->hipTarget_rig), c.hip);
        EXPECT_EQ(Chosen(rider->spineRootTarget_rig), c.spine);
        EXPECT_EQ(Chosen(rider->rightLegTarget_rig), c.rightLeg);
        EXPECT_EQ(Chosen(rider->rightHandTarget_rig), c.rightHand);
        // The table lists the right side only. These prefix checks make sure that neither side
        // borrows a target from the other.
        EXPECT_EQ(Chosen(rider->rightHandTarget_rig).find("right"), 0u);
        EXPECT_EQ(Chosen(rider->leftHandTarget_rig).find("left"), 0u);
        EXPECT_EQ(Chosen(rider->leftLegTarget_rig).find("left"), 0u);
    }
}

// Goes from full lean with steering, to lean alone, to upright. The stages separate what follows
// the lean angle from what fades with the steering input.
TEST_F(RiderRig, FullLeanShiftsHipsRollsSpineAndOpensKnees) {
    bike->currentLeanAngle = -30;
    bike->CurrentSteerInput = 1;
    // Copies of the starting places, since the hints themselves are about to move.
    const Vector3 leftHint = rider->leftLegHint_rig->localPosition();
    const Vector3 rightHint = rider->rightLegHint_rig->localPosition();
    // leanLerp approaches its goal over several frames, so 30 are run before it is expected to be
    // 1.
    Ride(0, 30);

    ExpectNear(rider->leanPosOffsetForHip, {0.2f, -0.1f, 0}, 1e-6f, "hip offset");
    EXPECT_NEAR(rider->leanRotOffsetForSpine.z, -10, 1e-5f);
    EXPECT_NEAR(rider->leanLerp, 1, 1e-4f);
    // The hip roll is scaled by the blend: -20 degrees at 1 and none at 0. The spine's -10 above
    // is not scaled by it.
    EXPECT_NEAR(rider->leanRotOffsetForHip.z, -20 * rider->leanLerp, 1e-5f);
    // In the pose target's own frame, which is turned against the world's.
    const Transform& hipPose = *rider->hipIdleTarget;
    // With the pose frame turned by 30 degrees, a sideways 0.2 becomes about 0.17 along the
    // world's x and 0.1 along its z. An offset added along world axes would miss by about 0.1, a
    // thousand times the tolerance.
    ExpectNear(rider->hipTarget_rig->position(), hipPose.TransformPoint({0.2f, -0.1f, 0}), 1e-4f, "hips");
    EXPECT_LT(AngleBetween(rider->hipTarget_rig->rotation(), hipPose.rotation() * Quaternion::Euler(0, 0, -20)), 0.05f);
    const Transform& spinePose = *rider->spineIdleTarget;
    EXPECT_LT(AngleBetween(rider->spineRootTarget_rig->rotation(), spinePose.rotation() * Quaternion::Euler(0, 0, -10)), 0.05f);
    // The spine's tip carries a further 10 degrees of pitch on top of the roll it shares with the
    // root.
    EXPECT_LT(AngleBetween(rider->spineTipTarget_rig->rotation(), spinePose.rotation() * Quaternion::Euler(10, 0, -10)), 0.05f);
    // The knees move apart, the left one towards negative x and the right one towards positive x,
    // by the same 0.2.
    ExpectNear(rider->leftLegHint_rig->localPosition(), leftHint + Vector3{-0.2f, 0, 0}, 1e-4f, "left knee");
    ExpectNear(rider->rightLegHint_rig->localPosition(), rightHint + Vector3{0.2f, 0, 0}, 1e-4f, "right knee");

    // Letting go of the steering: the hip roll fades, the spine still follows the lean.
    bike->CurrentSteerInput = 0;
    // The lean stays at -30 here; only the steering changed.
    Ride(0, 30);
    EXPECT_NEAR(rider->leanLerp, 0, 1e-4f);
    EXPECT_NEAR(rider->leanRotOffsetForHip.z, 0, 1e-3f);
    EXPECT_NEAR(rider->leanRotOffsetForSpine.z, -10, 1e-5f);

    // Upright and stopped: knees back where they started.
    bike->currentLeanAngle = 0;
    Ride(0, 30);
    ExpectNear(rider->leftLegHint_rig->localPosition(), leftHint, 1e-4f, "left knee back");
    ExpectNear(rider->rightLegHint_rig->localPosition(), rightHint, 1e-4f, "right knee back");
}

// A lean of 20 over a range of 0 has no usable ratio, and the rider must treat it as no lean at
// all.
TEST_F(RiderRig, ZeroLeanRangeGivesNoOffsetsInsteadOfNaN) {
    bike->bikeSettings.maxLeanAngle = 0;
    bike->currentLeanAngle = 20;
    bike->CurrentSteerInput = -1;
    Ride(5, 5);
    // The tolerance of 0 demands exact zeros, and a NaN would fail as well, since no comparison
    // with it holds.
    ExpectNear(rider->leanPosOffsetForHip, Vector3::Zero(), 0, "hip offset");
    const Vector3 p = rider->hipTarget_rig->position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // Speed 5 lies between the thresholds 1 and 10, so the normal pose is the one expected,
    // without any shift.
    ExpectNear(p, rider->hipNormalSpeedTarget->position(), 1e-4f, "hips on their pose");
}

TEST_F(RiderRig, ReverseStepsHalfACycleApart) {
    rider->reverseStepHeight = 0.25f;
    rider->reverseStepDistance = 0.5f;
    // The rider moves the reverse targets themselves, so their resting places have to be copied
    // before the first step.
    const Vector3 L = rider->leftlegReverseTarget->localPosition();
    const Vector3 R = rider->rightlegReverseTarget->localPosition();
    float maxLift = 0;
    for (int frame = 0; frame < 60; ++frame) {
        // Speed -2 on the ground is well past the reverse threshold, so the stepping runs in each
        // frame.
        Ride(-2);
        // The phase is read after the tick, so that it uses the same world time as the rider did
        // in that frame.
        const float a = static_cast<float>(w.world.time().time()) * rider->reverseStepSpeed;
        const Vector3 left = rider->leftlegReverseTarget->localPosition();
        const Vector3 right = rider->rightlegReverseTarget->localPosition();
        // At phase 0 the left foot is 0.5 ahead and the right one 0.5 behind, both down. A quarter
        // cycle later the left foot is 0.25 up and level with its resting place, while the right
        // stays on the ground.
        ExpectNear(left, {L.x, L.y + 0.25f * std::fmax(0.0f, std::sin(a)), L.z + 0.5f * std::cos(a)}, 1e-4f, "left foot");
        ExpectNear(right, {R.x, R.y + 0.25f * std::fmax(0.0f, -std::sin(a)), R.z - 0.5f * std::cos(a)}, 1e-4f, "right foot");
        // Never both feet up at once.
        EXPECT_TRUE(left.y - L.y < 1e-6f || right.y - R.y < 1e-6f);
        maxLift = std::fmax(maxLift, left.y - L.y);
    }
    // Lifts peak at 0.25, so this asks that some sampled frame came near the top; the checks above
    // would also hold over frames with the left foot down.
    EXPECT_GT(maxLift, 0.2f);  // 60 frames cover more than one 1.26 s cycle
}

}  // namespace
}  // namespace rivlo::testing
