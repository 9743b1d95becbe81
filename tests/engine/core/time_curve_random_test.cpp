/*
 * Checks curves, the frame clock and the random generator against values worked out by hand or by
 * formula. Each test builds its own objects and needs no world. Seeds are fixed, so the random
 * tests draw the same numbers on each run.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/curve.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"

namespace engine {
namespace {

TEST(Curve, FlatTangentsGiveSmoothstepBetweenKeys) {
    Curve c = Curve::Flat({{0, 2}, {2, 6}});
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f, 1.5f, 2.0f}) {
        // For t = 0.5, s is 0.25 and the smoothstep 0.15625, so the curve must give 2 + 4 *
        // 0.15625 = 2.625.
        float s = t / 2;
        EXPECT_NEAR(c.Evaluate(t), 2 + 4 * (3 * s * s - 2 * s * s * s), 1e-5f) << "t=" << t;
    }
    EXPECT_EQ(c.Evaluate(-5), 2) << "held before the first key";
    EXPECT_EQ(c.Evaluate(9), 6) << "held after the last key";
    EXPECT_EQ(Curve().Evaluate(1), 0) << "an empty curve is zero";
}

TEST(Curve, LinearTangentsAreLinearAndInfiniteTangentsStep) {
    // A key is time, value, incoming and outgoing tangent. The slope of 1 on both inner sides
    // makes the line.
    Curve linear(std::vector<Keyframe>{{0, 0, 0, 1}, {4, 4, 1, 0}});
    EXPECT_NEAR(linear.Evaluate(1), 1, 1e-5f);
    EXPECT_NEAR(linear.Evaluate(3), 3, 1e-5f);
    Curve step(std::vector<Keyframe>{{0, 1, 0, std::numeric_limits<float>::infinity()}, {1, 5, 0, 0}});
    EXPECT_EQ(step.Evaluate(0.99f), 1);
    EXPECT_EQ(step.Evaluate(1), 5);
}

TEST(Time, FixedStepsFollowAccumulatedTimeAndCatchUpIsCapped) {
    Time time;
    int steps = 0;
    // Plays one frame: the loop takes the fixed steps that are due, and EndFixedSteps closes them
    // before the next BeginFrame.
    auto frame = [&](float s) {
        int n = 0;
        time.BeginFrame(s);
        while (time.NextFixedStep()) {
            EXPECT_EQ(time.deltaTime(), 0.02f) << "inside a fixed step deltaTime is the fixed step";
            ++n;
        }
        time.EndFixedSteps();
        steps += n;
        return n;
    };
    // 0.0167 s is less than one step of 0.02 s.
    EXPECT_EQ(frame(1.0f / 60), 0);
    EXPECT_EQ(frame(1.0f / 60), 1);  // 0.0333 s accumulated
    EXPECT_EQ(frame(1.0f / 60), 1);  // 0.05 - 0.04
    // A 10 s stall counts as maximumDeltaTime (1/3 s): with the 0.01 s left over, 17 steps.
    EXPECT_EQ(frame(10.0f), 17);
    EXPECT_EQ(time.frameCount(), 4);
}

TEST(Random, SeededStreamsRepeatAndStayInRange) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        float va = a.Value();
        EXPECT_EQ(va, b.Value());
        // The |= evaluates its right side each time, so c keeps drawing in step with a and b even
        // after a difference is found.
        differs |= va != c.Value();
        EXPECT_GE(va, 0.0f);
        EXPECT_LE(va, 1.0f);
        int r = a.Range(3, 7);
        EXPECT_EQ(r, b.Range(3, 7));
        EXPECT_GE(r, 3);
        EXPECT_LT(r, 7) << "the integer range excludes its upper end";
        (void)c.Range(3, 7);
    }
    EXPECT_TRUE(differs);
}

TEST(Random, PointsInTheUnitBallFillItEvenly) {
    Random r(7);
    int outerHalf = 0;
    constexpr int kDraws = 4000;
    for (int i = 0; i < kDraws; ++i) {
        const Vector3 p = r.InsideUnitSphere();
        ASSERT_LE(p.SqrLength(), 1.0f);
        // The shell beyond radius 0.7937 holds half the ball's volume.
        if (p.Length() > 0.7937f) ++outerHalf;
    }
    // Half of 4000 draws is 2000, give or take 200, more than six standard deviations for an even
    // spread.
    EXPECT_NEAR(outerHalf, kDraws / 2, kDraws / 20);
}

}  // namespace
}  // namespace engine
