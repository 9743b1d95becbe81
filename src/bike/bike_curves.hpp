#pragma once
// The five tuning curves of a bike. Each input is a speed ratio, so the curves are read over
// 0 ... 1; outside their keys they hold the end values. The defaults have flat tangents.
#include "engine/core/curve.hpp"
#include "engine/scene/type_info.hpp"

namespace rivlo {

struct BikeCurves {
    static constexpr const char* kTypeName = "BikeCurves";

    // Drive factor over speed / maxSpeed.
    engine::Curve AccelerationCurve =
        engine::Curve::Flat({{0.0f, 1.0f}, {0.5f, 0.8f}, {1.0f, 0.5f}});
    // Reverse factor over speed / reverseMaxSpeed.
    engine::Curve ReverseAccelerationCurve = engine::Curve::Flat({{0.0f, 1.0f}, {1.0f, 0.2f}});
    // Steering-angle factor over |forward speed| / maxSpeed.
    engine::Curve SteeringCurve = engine::Curve::Flat({{0.0f, 1.0f}, {1.0f, 0.3f}});
    // Grip factor over |sideways speed| / maxSpeed.
    engine::Curve FrictionCurve = engine::Curve::Flat({{0.0f, 1.0f}, {0.1f, 0.5f}, {1.0f, 0.1f}});
    // Lean factor over speed / maxSpeed.
    engine::Curve LeanCurve = engine::Curve::Flat({{0.0f, 0.2f}, {1.0f, 1.0f}});

    static void Reflect(engine::Reflector<BikeCurves>& r) {
        r.Field("AccelerationCurve", &BikeCurves::AccelerationCurve)
            .Field("ReverseAccelerationCurve", &BikeCurves::ReverseAccelerationCurve)
            .Field("SteeringCurve", &BikeCurves::SteeringCurve)
            .Field("FrictionCurve", &BikeCurves::FrictionCurve)
            .Field("LeanCurve", &BikeCurves::LeanCurve);
    }
};

}  // namespace rivlo
