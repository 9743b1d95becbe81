#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/mathf.hpp"
#include "engine/splines/spline.hpp"
#include "spline_test_util.hpp"

using namespace engine;
using namespace splinetest;

namespace {

// Length of the raw Bezier curves by brute-force chords, independent of the spline's tables.
double ChordLength(const BezierCurve& c, int steps) {
    double sum = 0;
    Vector3 prev = c.Evaluate(0.0);
    for (int i = 1; i <= steps; ++i) {
        Vector3 p = c.Evaluate(static_cast<double>(i) / steps);
        sum += Distance(prev, p);
        prev = p;
    }
    return sum;
}

}  // namespace

TEST(SplineEvaluation, StraightSplineDistanceIsProportionalToT) {
    Spline s = StraightUneven();
    ASSERT_EQ(s.CurveCount(), 2);
    EXPECT_NEAR(s.GetLength(), 10.0f, 1e-4f);
    EXPECT_NEAR(s.GetCurveLength(0), 3.0f, 1e-4f);
    EXPECT_NEAR(s.GetCurveLength(1), 7.0f, 1e-4f);
    // The turned knot's handles come out along x: curve 0 ends at x = 3 arriving from x = 1.
    EXPECT_NEAR(s.GetCurve(0).p2.x, 1.0f, 1e-6f);
    EXPECT_NEAR(s.GetCurve(1).p1.x, 3.5f, 1e-6f);

    const float L = s.GetLength();
    const Vector3 start = s.EvaluatePosition(0);
    for (int i = 0; i <= 200; ++i) {
        float t = static_cast<float>(i) / 200.0f;
        Vector3 p = s.EvaluatePosition(t);
        EXPECT_NEAR(Distance(p, start), t * L, 1e-4f) << "t = " << t;
        EXPECT_NEAR(p.y, 0.0f, 1e-6f);
        EXPECT_NEAR(p.z, 0.0f, 1e-6f);
    }
    EXPECT_NEAR(s.EvaluatePosition(1.5f).x, 10.0f, 1e-5f);  // open splines clamp t
    EXPECT_NEAR(s.EvaluatePosition(-1.0f).x, 0.0f, 1e-5f);
}

TEST(SplineEvaluation, ArcLengthParameterOnAnUnevenCurvedSpline) {
    // A short tight curve followed by a long lazy one with lopsided handles.
    Spline s({
        BezierKnot({0, 0, 0}, {}, {0, 0, 0.3f}),
        BezierKnot({1, 0, 1}, {-0.1f, 0, -1}, {0, 2, 8}),
        BezierKnot({20, 5, 3}, {-1, 0, 0}, {}),
    });
    double reference = ChordLength(s.GetCurve(0), 200000) + ChordLength(s.GetCurve(1), 200000);
    EXPECT_NEAR(s.GetLength(), reference, 1e-3);
    EXPECT_GT(s.GetCurveLength(1), 10 * s.GetCurveLength(0));

    // Walk the spline in equal steps of t: each step must cover the same arc length.
    constexpr int kSteps = 4000;
    const double L = s.GetLength();
    double walked = 0;
    Vector3 prev = s.EvaluatePosition(0);
    double worst = 0;
    for (int i = 1; i <= kSteps; ++i) {
        Vector3 p = s.EvaluatePosition(static_cast<float>(i) / kSteps);
        walked += Distance(prev, p);
        prev = p;
        worst = std::max(worst, std::fabs(walked - L * i / kSteps));
    }
    EXPECT_LT(worst, 2e-3);

    // Knot units: knot 1 sits at the end of curve 0, and conversions round-trip.
    float t1 = s.ConvertIndexUnit(1.0f, PathIndexUnit::Knot, PathIndexUnit::Normalized);
    EXPECT_NEAR(t1, s.GetCurveLength(0) / s.GetLength(), 1e-6f);
    EXPECT_NEAR(Distance(s.EvaluatePosition(t1), s[1].position), 0.0f, 1e-4f);
    for (float k : {0.0f, 0.25f, 1.0f, 1.5f, 2.0f}) {
        float t = s.ConvertIndexUnit(k, PathIndexUnit::Knot, PathIndexUnit::Normalized);
        EXPECT_NEAR(s.ConvertIndexUnit(t, PathIndexUnit::Normalized, PathIndexUnit::Knot), k, 1e-5f);
    }
    EXPECT_NEAR(s.ConvertIndexUnit(0.5f, PathIndexUnit::Normalized, PathIndexUnit::Distance), L / 2, 1e-4);
    EXPECT_NEAR(s.ConvertIndexUnit(1.5f, PathIndexUnit::Knot, PathIndexUnit::Distance),
                s.GetCurveLength(0) + s.GetCurveLength(1) / 2, 1e-4f);
}

TEST(SplineEvaluation, TangentAndUpFollowTheKnots) {
    Spline arc = Arc(10, 90);
    SplineSample mid = arc.Evaluate(0.5f);
    Vector3 radial = mid.position.Normalized();
    EXPECT_NEAR(Dot(mid.tangent.Normalized(), radial), 0.0f, 1e-4f);
    EXPECT_GT(Dot(mid.tangent, Vector3{-1, 0, 1}), 0.0f);  // heading along the arc
    EXPECT_NEAR(mid.up.y, 1.0f, 1e-6f);

    // Up blends from the first knot's up to the last knot's (rolled a quarter about +x).
    Spline rolled = StraightUneven();
    BezierKnot end = rolled[2];
    end.rotation = Quaternion::AngleAxis(90, Vector3::Right());
    end.tangentIn = Quaternion::AngleAxis(-90, Vector3::Right()) * Vector3{-3, 0, 0};
    rolled.SetKnot(2, end);
    Vector3 up0 = rolled.EvaluateUp(0), up1 = rolled.EvaluateUp(1), upMid = rolled.EvaluateUp(0.65f);
    EXPECT_NEAR(up0.y, 1.0f, 1e-6f);
    EXPECT_NEAR(Dot(up1, Quaternion::AngleAxis(90, Vector3::Right()) * Vector3::Up()), 1.0f, 1e-5f);
    EXPECT_NEAR(upMid.Length(), 1.0f, 1e-5f);
    EXPECT_GT(upMid.y, 0.0f);
    EXPECT_LT(upMid.y, 1.0f);

    // A handle collapsed onto its knot still gives a direction there.
    Spline linear({BezierKnot({0, 0, 0}), BezierKnot({0, 0, 5})});
    EXPECT_GT(linear.EvaluateTangent(0).Normalized().z, 0.999f);
}

TEST(SplineEvaluation, BoundsHoldTheWholeCurve) {
    Spline bulge({BezierKnot({0, 0, 0}, {}, {0, 0, 6}), BezierKnot({10, 0, 0}, {0, 3, 6}, {})});
    Bounds b = bulge.GetBounds();
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (int i = 0; i <= 20000; ++i) {
        Vector3 p = bulge.GetCurve(0).Evaluate(i / 20000.0);
        lo = Min(lo, p);
        hi = Max(hi, p);
    }
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(b.min()[a], lo[a], 1e-3f) << a;
        EXPECT_NEAR(b.max()[a], hi[a], 1e-3f) << a;
    }
    EXPECT_GT(b.max().z, 4.0f);  // well outside the knots' own box
}

TEST(SplineEvaluation, DegenerateSplinesAnswerWithoutFaults) {
    Spline empty;
    EXPECT_EQ(empty.CurveCount(), 0);
    EXPECT_EQ(empty.GetLength(), 0.0f);
    EXPECT_EQ(empty.EvaluatePosition(0.5f), Vector3{});
    EXPECT_EQ(empty.GetBounds(), Bounds());
    EXPECT_TRUE(std::isinf(empty.GetNearestPoint({1, 2, 3}).distance));

    Spline one({BezierKnot({1, 2, 3})});
    EXPECT_EQ(one.CurveCount(), 0);
    EXPECT_EQ(one.EvaluatePosition(0.7f), (Vector3{1, 2, 3}));
    EXPECT_EQ(one.GetBounds().center, (Vector3{1, 2, 3}));
    EXPECT_NEAR(one.GetNearestPoint({1, 2, 4}).distance, 1.0f, 1e-6f);

    Spline stacked({BezierKnot({4, 0, 0}), BezierKnot({4, 0, 0}), BezierKnot({4, 0, 0})});
    EXPECT_EQ(stacked.GetLength(), 0.0f);
    SplineSample s = stacked.Evaluate(0.5f);
    EXPECT_EQ(s.position, (Vector3{4, 0, 0}));
    EXPECT_FALSE(std::isnan(s.tangent.x));
    EXPECT_EQ(stacked.ConvertIndexUnit(0.5f, PathIndexUnit::Normalized, PathIndexUnit::Knot), 1.0f);

    // Edits are seen by the next query.
    Spline grow = StraightUneven();
    grow.Add(BezierKnot({10, 0, 5}));
    EXPECT_NEAR(grow.GetLength(), 15.0f, 1e-3f);
    grow.RemoveAt(3);
    EXPECT_NEAR(grow.GetLength(), 10.0f, 1e-4f);
}
