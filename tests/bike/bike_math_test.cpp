// The bike's shared vector operations at and around their thresholds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bike/bike_math.hpp"

namespace rivlo {
namespace {

using engine::Vector3;

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(BikeMath, NormalizeOrZeroCutsOffAtTenMicrometres) {
    struct Case {
        Vector3 v;
        Vector3 expected;
    };
    const Case cases[] = {
        {{3, 4, 0}, {0.6f, 0.8f, 0}},    {{0, 0, -2}, {0, 0, -1}},
        {{0.00001f, 0, 0}, {0, 0, 0}},    // exactly the threshold: not longer than it
        {{0.000011f, 0, 0}, {1, 0, 0}},   // just above
        {{0.0000099f, 0, 0}, {0, 0, 0}},  // just below
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v.x << ", " << c.v.y << ", " << c.v.z);
        ExpectNear(normalizeOrZero(c.v), c.expected);
    }
}

TEST(BikeMath, ProjectionsIgnoreNormalsTooShortToSquare) {
    const float tinyButNormal = 1.2e-19f;  // squares to 1.44e-38, above the smallest normal float
    const float tooTiny = 1e-20f;          // squares below it
    ASSERT_GE(tinyButNormal * tinyButNormal, std::numeric_limits<float>::min());
    ASSERT_LT(tooTiny * tooTiny, std::numeric_limits<float>::min());
    struct Case {
        Vector3 v, n, onPlane, onAxis;
    };
    const Case cases[] = {
        {{1, 1, 1}, {0, 2, 0}, {1, 0, 1}, {0, 1, 0}},  // the normal need not be unit
        {{2, -3, 0}, {0, -1, 0}, {2, 0, 0}, {0, -3, 0}},
        {{1, 1, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}},
        {{1, 1, 1}, {tinyButNormal, 0, 0}, {0, 1, 1}, {1, 0, 0}},
        {{1, 1, 1}, {tooTiny, 0, 0}, {1, 1, 1}, {0, 0, 0}},
        {{1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n = " << c.n.x << ", " << c.n.y << ", " << c.n.z);
        ExpectNear(projectOntoPlane(c.v, c.n), c.onPlane);
        ExpectNear(projectOntoAxis(c.v, c.n), c.onAxis);
    }
}

TEST(BikeMath, AngleBetweenIsUnsignedDegreesAndZeroForDegenerateVectors) {
    struct Case {
        Vector3 a, b;
        float degrees;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 90},
        {{0, 1, 0}, {1, 0, 0}, 90},  // unsigned: the order does not matter
        {{1, 0, 0}, {-1, 0, 0}, 180},
        {{2, 2, 0}, {5, 0, 0}, 45},
        {{0, 1, 0}, {0, 1, 0}, 0},
        {{0.3f, 0.7f, 0.1f}, {0.3f, 0.7f, 0.1f}, 0},  // rounding above 1 is clamped, not NaN
        {{0, 0, 0}, {0, 1, 0}, 0},
        {{2e-15f, 0, 0}, {0, 1, 0}, 90},  // d = 2e-15: still measured
        {{5e-16f, 0, 0}, {0, 1, 0}, 0},   // d = 5e-16 < 1e-15
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "a = " << c.a.x << ", " << c.a.y << ", " << c.a.z);
        float angle = angleBetween(c.a, c.b);
        EXPECT_FALSE(std::isnan(angle));
        EXPECT_NEAR(angle, c.degrees, 0.05f);
    }
}

TEST(BikeMath, StepTowardReachesTheTargetWithinOneStep) {
    struct Case {
        float current, target, maxStep, expected;
    };
    const Case cases[] = {
        {0, 1, 0.25f, 0.25f},   {0, 1, 1, 1},  // a difference equal to the step arrives
        {0, 1, 3, 1},                          // never past the target
        {0, -1, 0.25f, -0.25f}, {-1, 1, 0.5f, -0.5f}, {0.5f, 0.5f, 0, 0.5f},
        {0, 0, -0.1f, -0.1f},  // a zero difference counts as positive, even for a negative step
        {0, 1, -0.1f, -0.1f},  // a negative step moves away
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target << " by " << c.maxStep);
        EXPECT_FLOAT_EQ(stepToward(c.current, c.target, c.maxStep), c.expected);
    }
}

TEST(BikeMath, BlendAngleTakesTheShorterWayAndDoesNotWrapItsResult) {
    struct Case {
        float a, b, t, expected;
    };
    const Case cases[] = {
        {0, 90, 0.5f, 45},     {350, 10, 0.5f, 360},  // through 360, not back through 180
        {10, 350, 0.5f, 0},    {0, 180, 1, 180},      // exactly half a turn goes the positive way
        {0, 181, 1, -179},     {0, -30, 1, -30},
        {330, -30, 0.5f, 330},  // the same angle: no movement
        {0, 330, 0.5f, -15},    // a wheelie pitch of 330 is -30
        {0, 90, 2, 90},         // fraction clamped to 1
        {0, 90, -1, 0},         // and to 0
        {720, 0, 1, 720},       // whole turns count as no difference
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " -> " << c.b << " at " << c.t);
        EXPECT_NEAR(blendAngle(c.a, c.b, c.t), c.expected, 1e-4f);
    }
}

TEST(BikeMath, ClampLengthAndClamp01) {
    ExpectNear(clampLength({3, 4, 0}, 10), {3, 4, 0});
    ExpectNear(clampLength({3, 4, 0}, 5), {3, 4, 0});  // equal length stays
    ExpectNear(clampLength({3, 4, 0}, 2.5f), {1.5f, 2, 0});
    ExpectNear(clampLength({0, 0, 0}, 0), {0, 0, 0});
    struct Case {
        float x, expected;
    };
    const Case cases[] = {{-0.1f, 0}, {0, 0}, {0.5f, 0.5f}, {1, 1}, {1.2f, 1}};
    for (const Case& c : cases) EXPECT_EQ(clamp01(c.x), c.expected) << c.x;
}

}  // namespace
}  // namespace rivlo
