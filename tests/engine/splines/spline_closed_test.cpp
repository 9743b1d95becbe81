#include <gtest/gtest.h>

#include "engine/splines/spline.hpp"

using namespace engine;

namespace {

// Corners of a 10 x 10 square in the xz plane, straight sides.
Spline Square(bool closed) {
    return Spline({BezierKnot({0, 0, 0}), BezierKnot({10, 0, 0}), BezierKnot({10, 0, 10}), BezierKnot({0, 0, 10})},
                  closed);
}

}  // namespace

TEST(ClosedSpline, UsesTheClosingCurveAndWrapsT) {
    Spline loop = Square(true);
    ASSERT_EQ(loop.CurveCount(), 4);
    EXPECT_NEAR(loop.GetLength(), 40.0f, 1e-4f);
    EXPECT_NEAR(loop.GetCurveLength(3), 10.0f, 1e-4f);
    EXPECT_EQ(loop.GetCurve(3).p3, (Vector3{0, 0, 0}));

    EXPECT_NEAR(Distance(loop.EvaluatePosition(1.0f), loop.EvaluatePosition(0.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(Distance(loop.EvaluatePosition(0.875f), {0, 0, 5}), 0.0f, 1e-4f);  // on the closing side
    EXPECT_NEAR(Distance(loop.EvaluatePosition(1.25f), loop.EvaluatePosition(0.25f)), 0.0f, 1e-4f);
    EXPECT_NEAR(Distance(loop.EvaluatePosition(-0.25f), loop.EvaluatePosition(0.75f)), 0.0f, 1e-4f);
    EXPECT_NEAR(loop.ConvertIndexUnit(4.0f, PathIndexUnit::Knot, PathIndexUnit::Normalized), 1.0f, 1e-6f);

    // Nearest point next to the closing side, and across the seam at t = 0.
    SplineNearestPoint n = loop.GetNearestPoint({-1, 0, 6}, 8, 8);
    EXPECT_NEAR(n.distance, 1.0f, 1e-4f);
    EXPECT_NEAR(n.t, 0.85f, 1e-4f);
    SplineNearestPoint seam = loop.GetNearestPoint({-0.5f, 0, 0.2f}, 4, 8);
    EXPECT_NEAR(Distance(seam.position, {0, 0, 0.2f}), 0.0f, 1e-4f);
    EXPECT_GT(seam.t, 0.99f);
    EXPECT_LT(seam.t, 1.0f);
}

TEST(ClosedSpline, OpenSplineReportsAnEmptyClosingCurve) {
    Spline path = Square(false);
    ASSERT_EQ(path.CurveCount(), 3);
    EXPECT_NEAR(path.GetLength(), 30.0f, 1e-4f);
    // Curve n - 1 exists (last knot back to the first) but has no length.
    EXPECT_EQ(path.GetCurve(3).p0, (Vector3{0, 0, 10}));
    EXPECT_EQ(path.GetCurve(3).p3, (Vector3{0, 0, 0}));
    EXPECT_EQ(path.GetCurveLength(3), 0.0f);
    EXPECT_EQ(path.EvaluatePosition(1.0f), (Vector3{0, 0, 10}));

    SplineNearestPoint n = path.GetNearestPoint({-1, 0, 6}, 8, 8);
    EXPECT_EQ(n.t, 1.0f);  // the end knot: there is no closing side to land on
    EXPECT_NEAR(Distance(n.position, {0, 0, 10}), 0.0f, 1e-5f);
    SplineNearestPoint corner = path.GetNearestPoint({-1, 0, 1}, 8, 8);
    EXPECT_EQ(corner.t, 0.0f);

    path.SetClosed(true);
    EXPECT_EQ(path.CurveCount(), 4);
    EXPECT_NEAR(path.GetLength(), 40.0f, 1e-4f);
}
