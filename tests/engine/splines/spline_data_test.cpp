/*
 * Checks values placed along a spline: their sorting, the change of their indices from one unit to
 * another, and the interpolation between them. Both tests use a spline whose curves are 3 and 7
 * long, so the units really differ: knot 1 lies at distance 3, or 0.3 normalized, and not at the
 * middle. The geometry is passed in with each call that has to convert.
 */
#include <gtest/gtest.h>

#include "engine/core/vector.hpp"
#include "engine/splines/spline.hpp"
#include "engine/splines/spline_data.hpp"
#include "spline_test_util.hpp"

using namespace engine;
using namespace splinetest;

TEST(SplineData, SortsAndConvertsIndicesBetweenUnits) {
    Spline s = StraightUneven();  // curves of length 3 and 7
    SplineData<float> widths;
    widths.Add(0.65f, 4.0f);
    widths.Add(0.0f, 2.0f);
    widths.Add(0.3f, 3.0f);
    widths.Add(0.3f, 3.5f);
    EXPECT_FALSE(widths.IsSorted());
    // The indices were added out of order, and the positions checked below count on the sorted
    // order.
    widths.SortIfNecessary();
    ASSERT_TRUE(widths.IsSorted());
    EXPECT_EQ(widths[1].value, 3.0f);  // equal indices keep their order
    EXPECT_EQ(widths[2].value, 3.5f);

    widths.ConvertIndexUnit(s.Geometry(), PathIndexUnit::Knot);
    EXPECT_EQ(widths.indexUnit, PathIndexUnit::Knot);
    EXPECT_NEAR(widths[0].index, 0.0f, 1e-6f);
    EXPECT_NEAR(widths[1].index, 1.0f, 1e-5f);          // 3 of 10 units: the end of curve 0
    EXPECT_NEAR(widths[3].index, 1.0f + 3.5f / 7.0f, 1e-5f);  // 6.5 of 10: half way along curve 1

    // Converts the already converted indices, so rounding adds up from step to step: 1.5 knots
    // becomes 3 + 0.5 * 7 = 6.5 units, then 0.65.
    widths.ConvertIndexUnit(s.Geometry(), PathIndexUnit::Distance);
    EXPECT_NEAR(widths[3].index, 6.5f, 1e-4f);
    widths.ConvertIndexUnit(s.Geometry(), PathIndexUnit::Normalized);
    EXPECT_NEAR(widths[3].index, 0.65f, 1e-5f);
    EXPECT_NEAR(widths[2].index, 0.3f, 1e-5f);

    SplineData<Vector2> shape;
    shape.indexUnit = PathIndexUnit::Distance;
    shape.Add(5.0f, {1, 2});
    shape.ConvertIndexUnit(s.Geometry(), PathIndexUnit::Normalized);
    EXPECT_NEAR(shape[0].index, 0.5f, 1e-5f);
    EXPECT_EQ(shape[0].value, (Vector2{1, 2}));
}

TEST(SplineData, EvaluatesLinearlyBetweenDataPoints) {
    Spline s = StraightUneven();  // 10 units long
    SplineData<float> widths;
    widths.defaultValue = 7;
    // With no data points there is nothing to interpolate, so the default value is returned.
    EXPECT_EQ(widths.EvaluateLinear(s.Geometry(), 0.5f, PathIndexUnit::Normalized), 7.0f);
    widths.indexUnit = PathIndexUnit::Distance;
    widths.Add(2.0f, 1.0f);
    widths.Add(6.0f, 3.0f);
    widths.Add(6.0f, 5.0f);  // a step at 6
    struct Case {
        float at;
        PathIndexUnit unit;
        float expected;
    };
    // Queries come in their own unit and are converted to the data's. Normalized 0.5 is distance
    // 5, three quarters of the way from 2 to 6, so 1 + 0.75 * 2 = 2.5. Before the first point and
    // after the last the end value holds.
    for (Case c : {Case{0.0f, PathIndexUnit::Normalized, 1.0f}, Case{4.0f, PathIndexUnit::Distance, 2.0f},
                   Case{0.5f, PathIndexUnit::Normalized, 2.5f}, Case{1.0f, PathIndexUnit::Knot, 1.5f},
                   Case{0.8f, PathIndexUnit::Normalized, 5.0f}, Case{2.0f, PathIndexUnit::Knot, 5.0f}}) {
        EXPECT_NEAR(widths.EvaluateLinear(s.Geometry(), c.at, c.unit), c.expected, 1e-4f) << c.at;
    }
}
