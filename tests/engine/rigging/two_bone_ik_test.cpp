// Two-bone IK on a leg of two half-metre bones: reach, straightening, the hint's bend plane,
// weights and the input pose.
#include <cmath>

#include "rig_fixture.hpp"

namespace engine::testing {
namespace {

// Builds a hip, knee and ankle chain with a target and a hint, and checks the pose the IK
// constraint gives it. A test moves the target or hint or changes a weight, ticks the world so
// that the rig solves, then reads the bones back. The knee starts 0.02 in front of the hip, which
// gives the leg a bend plane even when the hint has no weight. Upper, Lower and BendDirection
// measure world positions, so they describe the solved pose after a tick and the starting pose
// before one.
struct Leg : RigScene {
    Transform& hip;
    Transform& knee;
    Transform& ankle;
    Transform& target;
    Transform& hint;
    TwoBoneIKConstraint& ik;

    // Knee and ankle are placed relative to their parents, so hip and knee must exist first. The
    // ankle starts at the world origin: 1 - 0.5 - 0.5 = 0 in height and 0.02 - 0.02 = 0 in depth.
    explicit Leg(const char* name)
        : RigScene(name),
          hip(Object("Hip", {0, 1, 0})),
          knee(Object("Knee", {0, -0.5f, 0.02f}, &hip)),
          ankle(Object("Ankle", {0, -0.5f, -0.02f}, &knee)),
          target(Object("Target", {0, 0.2f, 0.3f})),
          hint(Object("Hint", {0, 0.5f, 1})),
          ik(Add<TwoBoneIKConstraint>("LegIK")) {
        ik.root = &hip;
        ik.mid = &knee;
        ik.tip = &ankle;
        ik.target = &target;
        ik.hint = &hint;
    }
    float Upper() const { return Distance(hip.position(), knee.position()); }
    float Lower() const { return Distance(knee.position(), ankle.position()); }
    // The knee's offset from the hip-ankle line, as a unit vector.
    Vector3 BendDirection() const {
        // Taking away the part of the knee's offset that runs along the line leaves the sideways
        // part. With the hip at (0, 1, 0) and the ankle at (0, 0.3, 0), an offset of (0, -0.35,
        // 0.36) leaves (0, 0, 0.36), so the result is (0, 0, 1). A straight leg leaves almost
        // nothing to normalise, so use this on a bent one.
        Vector3 line = (ankle.position() - hip.position()).Normalized();
        Vector3 k = knee.position() - hip.position();
        return (k - line * Dot(k, line)).Normalized();
    }
};

TEST(TwoBoneIK, ReachesEveryTargetWithinReachExactlyAndKeepsBoneLengths) {
    // Each bone is about 0.5004 long, so the leg reaches about 1.0008. These lie between about
    // 0.12 and 0.92 from the hip, and the shift further down takes the farthest to about 0.97,
    // still within reach.
    const Vector3 targets[] = {
        {0, 0.2f, 0.3f},     // a bent knee
        {0.3f, 0.4f, 0.1f},  // out to the side
        {0, 0.08f, 0.01f},   // almost straight
        {0.1f, 0.95f, 0.05f},  // folded nearly shut
        {0.2f, 1.6f, 0.4f},  // above the hip
    };
    for (Vector3 goal : targets) {
        Leg leg("reach");
        // Read before the first tick, while the bones still have the lengths they were built with.
        const float upper = leg.Upper(), lower = leg.Lower();
        leg.target.SetPosition(goal);
        leg.Tick();
        ExpectNear(leg.ankle.position(), goal, 1e-4f, "the ankle is on the target");
        EXPECT_NEAR(leg.Upper(), upper, 1e-5f);
        EXPECT_NEAR(leg.Lower(), lower, 1e-5f);
        leg.target.SetPosition(goal + Vector3{0.05f, -0.05f, 0});
        leg.Tick();
        ExpectNear(leg.ankle.position(), goal + Vector3{0.05f, -0.05f, 0}, 1e-4f, "it follows the target next frame");
    }
}

TEST(TwoBoneIK, StraightensAndPointsAtATargetBeyondReach) {
    Leg leg("straight");
    const float upper = leg.Upper(), lower = leg.Lower();
    // About 3.2 from the hip, more than three times the length of the leg.
    leg.target.SetPosition({0.5f, -2, 1});
    leg.Tick();
    Vector3 dir = (leg.target.position() - leg.hip.position()).Normalized();
    ExpectNear(leg.ankle.position(), leg.hip.position() + dir * (upper + lower), 1e-4f, "straight at full length");
    // Checked apart from the ankle because a nearly straight leg hides a bend: a knee 0.001 off
    // the line shortens the reach by about 0.000002.
    ExpectNear(leg.knee.position(), leg.hip.position() + dir * upper, 1e-3f, "the knee on the line");
    EXPECT_NEAR(leg.Upper(), upper, 1e-5f);
}

TEST(TwoBoneIK, TheHintPicksTheSideTheKneeBendsTo) {
    struct Case {
        Vector3 hint;
        Vector3 bend;  // expected direction of the knee from the hip-ankle line
    };
    const Case cases[] = {
        {{0, 0.5f, 1}, {0, 0, 1}},    // knee forward
        {{0, 0.5f, -1}, {0, 0, -1}},  // knee backward
        {{2, 0.5f, 0}, {1, 0, 0}},    // knee outward
    };
    for (const Case& c : cases) {
        Leg leg("hint");
        // Straight below the hip, so the line is vertical and the expected bend is the hint's
        // horizontal direction.
        leg.target.SetPosition({0, 0.3f, 0});
        leg.hint.SetPosition(c.hint);
        leg.Tick();
        ExpectNear(leg.ankle.position(), {0, 0.3f, 0}, 1e-4f);
        ExpectNear(leg.BendDirection(), c.bend, 1e-3f, "the knee lies in the hip-target-hint plane, on the hint's side");
    }
    // Without the hint the leg keeps the plane it was bent in (slightly forward).
    Leg free("no-hint");
    free.ik.hintWeight = 0;
    // Behind the leg on purpose: if the hint still counted, the knee would bend to -z.
    free.hint.SetPosition({0, 0.5f, -1});
    free.target.SetPosition({0, 0.3f, 0});
    free.Tick();
    ExpectNear(free.BendDirection(), {0, 0, 1}, 1e-3f);
}

TEST(TwoBoneIK, WeightZeroLeavesThePoseAndHalfBlendsWithoutCreeping) {
    Leg still("w0");
    const Quaternion hip0 = still.hip.localRotation(), knee0 = still.knee.localRotation();
    still.ik.weight = 0;
    still.Tick(3);
    EXPECT_EQ(still.hip.localRotation(), hip0);
    EXPECT_EQ(still.knee.localRotation(), knee0);
    still.ik.weight = 1;
    still.rig.weight = 0;
    still.Tick();
    EXPECT_EQ(still.hip.localRotation(), hip0) << "the rig's weight scales its constraints";

    Leg full("w1");
    full.Tick();
    // The hip has no parent, so its world rotation can be compared with the local one stored
    // above.
    const float fullTurn = Angle(hip0, full.hip.rotation());
    // Half of a tiny turn would fall within the tolerance below and prove nothing, so the full
    // turn has to be large.
    ASSERT_GT(fullTurn, 10.0f);

    Leg half("w05");
    half.ik.weight = 0.5f;
    half.Tick();
    const Quaternion once = half.hip.rotation();
    EXPECT_NEAR(Angle(hip0, once), fullTurn / 2, 0.05f) << "the hip turns half way";
    EXPECT_GT(Distance(half.ankle.position(), half.target.position()), 0.05f);
    // Blending from the last result would close in on the full pose, 1/2, 3/4, 7/8 of the way,
    // within a few frames.
    half.Tick(10);
    EXPECT_LT(Angle(once, half.hip.rotation()), 1e-3f) << "each frame blends from the input pose, not the last result";

    Leg partway("target-position-weight");
    const Vector3 tip0 = partway.ankle.position();
    partway.ik.targetPositionWeight = 0.5f;
    partway.Tick();
    // This weight is judged by where the ankle lands, not by joint angles: half way from the
    // origin to (0, 0.2, 0.3) is (0, 0.1, 0.15).
    ExpectNear(partway.ankle.position(), (tip0 + partway.target.position()) * 0.5f, 1e-4f,
               "the tip reaches half way to the target");
}

TEST(TwoBoneIK, TipTakesTheTargetRotationAndNewInputPosesAreRespected) {
    Leg leg("rotation");
    leg.target.SetRotation(Quaternion::Euler(30, 45, 0));
    leg.Tick();
    EXPECT_LT(Angle(leg.ankle.rotation(), leg.target.rotation()), 0.01f);

    // Another writer (an animator) sets a new pose every frame: the rig starts from it.
    leg.ik.weight = 0;
    // Written over a pose the rig solved a frame ago. The new value has to become the input pose
    // and not be undone by restoring the old one.
    leg.hip.SetLocalRotation(Quaternion::Euler(0, 0, 20));
    const Quaternion animated = leg.hip.localRotation();
    leg.Tick();
    EXPECT_EQ(leg.hip.localRotation(), animated);

    // Disabling the rig gives the bones back their input pose.
    leg.ik.weight = 1;
    leg.Tick();
    // Shows that the rig really moved the hip, or the check after disabling would pass without
    // anything being restored.
    EXPECT_GT(Angle(leg.hip.localRotation(), animated), 1.0f);
    // No tick follows: disabling restores the pose within the call.
    leg.builder.SetEnabled(false);
    EXPECT_EQ(leg.hip.localRotation(), animated);
}

}  // namespace
}  // namespace engine::testing
