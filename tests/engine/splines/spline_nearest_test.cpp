/*
 * Compares nearest-point queries on a quarter circle with answers worked out by trigonometry, at a
 * fine and a coarse search setting and beyond both ends. The tolerances also absorb the small
 * error of Bezier curves standing in for a circle.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/mathf.hpp"
#include "engine/splines/spline.hpp"
#include "spline_test_util.hpp"

using namespace engine;
using namespace splinetest;

TEST(SplineNearestPoint, FindsThePointOnACircularArc) {
    const float R = 10;
    Spline arc = Arc(R, 90);
    const float L = arc.GetLength();
    ASSERT_NEAR(L, R * mathf::kPi / 2, 2e-3f);

    struct Case {
        float angleDeg, radius;
    };
    for (Case c : {Case{10, 4}, Case{30, 10.5f}, Case{45, 20}, Case{67.5f, 6}, Case{80, 13}, Case{89, 9}}) {
        float a = c.angleDeg * mathf::kDeg2Rad;
        // Lifting the query 1.5 off the arc's plane leaves the nearest angle unchanged; for radius
        // 6 the distance is sqrt(4 * 4 + 1.5 * 1.5), about 4.27.
        Vector3 query{c.radius * std::cos(a), 1.5f, c.radius * std::sin(a)};
        Vector3 expected{R * std::cos(a), 0, R * std::sin(a)};
        float expectedDistance = std::sqrt((c.radius - R) * (c.radius - R) + 1.5f * 1.5f);

        SplineNearestPoint n = arc.GetNearestPoint(query, 128, 128);
        EXPECT_NEAR(Distance(n.position, expected), 0.0f, 1e-3f) << c.angleDeg;
        EXPECT_NEAR(n.distance, expectedDistance, 1e-3f) << c.angleDeg;
        EXPECT_NEAR(n.t * L, R * a, 1e-3f) << c.angleDeg;  // t is proportional to arc length

        // The cheap setting used for sound areas is coarser but close.
        SplineNearestPoint coarse = arc.GetNearestPoint(query, 4, 2);
        EXPECT_NEAR(coarse.distance, expectedDistance, 0.05f) << c.angleDeg;
    }

    // Beyond the ends the nearest point is the end knot.
    SplineNearestPoint before = arc.GetNearestPoint({12, 0, -5}, 16, 8);
    // Compared exactly: the search must return the end value itself, not a sample close to it.
    EXPECT_EQ(before.t, 0.0f);
    EXPECT_NEAR(Distance(before.position, {R, 0, 0}), 0.0f, 1e-5f);
    SplineNearestPoint after = arc.GetNearestPoint({-4, 0, 11}, 16, 8);
    EXPECT_EQ(after.t, 1.0f);
}
