// The five default tuning curves: flat-tangent Hermite segments through their keys.
#include <gtest/gtest.h>

#include "bike/bike_curves.hpp"

namespace rivlo {
namespace {

using engine::Curve;

TEST(BikeCurves, DefaultCurvesPassThroughTheirKeysWithFlatTangents) {
    const BikeCurves curves;
    struct Case {
        const char* name;
        // Points into curves, which therefore has to outlive the table.
        const Curve* curve;
        std::vector<std::pair<float, float>> keys;
    };
    const Case cases[] = {
        {"AccelerationCurve", &curves.AccelerationCurve, {{0, 1}, {0.5f, 0.8f}, {1, 0.5f}}},
        {"ReverseAccelerationCurve", &curves.ReverseAccelerationCurve, {{0, 1}, {1, 0.2f}}},
        {"SteeringCurve", &curves.SteeringCurve, {{0, 1}, {1, 0.3f}}},
        {"FrictionCurve", &curves.FrictionCurve, {{0, 1}, {0.1f, 0.5f}, {1, 0.1f}}},
        {"LeanCurve", &curves.LeanCurve, {{0, 0.2f}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops the test on a different key count, since the loop below indexes both lists with
        // the same number.
        ASSERT_EQ(c.curve->keys().size(), c.keys.size());
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            const engine::Keyframe& k = c.curve->keys()[i];
            EXPECT_FLOAT_EQ(k.time, c.keys[i].first);
            EXPECT_FLOAT_EQ(k.value, c.keys[i].second);
            // Zero slopes on both sides of a key keep the curve from overshooting it: between two
            // keys the value stays between theirs.
            EXPECT_EQ(k.inTangent, 0);
            EXPECT_EQ(k.outTangent, 0);
            EXPECT_FLOAT_EQ(c.curve->Evaluate(k.time), k.value);
        }
        // Outside the keys the end values hold.
        EXPECT_FLOAT_EQ(c.curve->Evaluate(-0.5f), c.keys.front().second);
        EXPECT_FLOAT_EQ(c.curve->Evaluate(1.5f), c.keys.back().second);
    }
}

TEST(BikeCurves, DefaultCurvesBetweenTheirKeys) {
    const BikeCurves curves;
    // Between two flat keys: v0 + (v1 - v0) * (3s^2 - 2s^3), s the fraction of the segment.
    auto smooth = [](float v0, float v1, float s) {
        return v0 + (v1 - v0) * (3 * s * s - 2 * s * s * s);
    };
    struct Case {
        const char* name;
        const Curve* curve;
        float t, expected;
    };
    // In the middle of a segment s is 0.5 and the weight 3s^2 - 2s^3 is 0.5 as well, so the
    // expected value is the mean of the two keys: (1 + 0.8) / 2 = 0.9 at 0.25. Other points need s
    // within their own segment. For friction at 0.2 that segment runs from 0.1 to 1, so s = 0.1 /
    // 0.9, and not 0.2.
    const Case cases[] = {
        {"AccelerationCurve", &curves.AccelerationCurve, 0.25f, 0.9f},
        {"AccelerationCurve", &curves.AccelerationCurve, 0.75f, 0.65f},
        {"AccelerationCurve", &curves.AccelerationCurve, 0.1f, smooth(1, 0.8f, 0.2f)},
        {"ReverseAccelerationCurve", &curves.ReverseAccelerationCurve, 0.5f, 0.6f},
        {"SteeringCurve", &curves.SteeringCurve, 0.125f, smooth(1, 0.3f, 0.125f)},  // 0.970
        {"SteeringCurve", &curves.SteeringCurve, 0.5f, 0.65f},
        {"FrictionCurve", &curves.FrictionCurve, 0.05f, 0.75f},
        {"FrictionCurve", &curves.FrictionCurve, 0.55f, 0.3f},
        {"FrictionCurve", &curves.FrictionCurve, 0.2f, smooth(0.5f, 0.1f, 0.1f / 0.9f)},
        {"LeanCurve", &curves.LeanCurve, 0.5f, 0.6f},
        {"LeanCurve", &curves.LeanCurve, 0.25f, smooth(0.2f, 1, 0.25f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " at " << c.t);
        EXPECT_NEAR(c.curve->Evaluate(c.t), c.expected, 1e-5f);
    }
    // A number worked out apart from the helper above: the weight at 0.125 is 0.04297, and 1 - 0.7
    // * 0.04297 = 0.9699. The wider tolerance allows for its three written digits.
    EXPECT_NEAR(curves.SteeringCurve.Evaluate(0.125f), 0.970f, 0.0005f);
}

}  // namespace
}  // namespace rivlo
