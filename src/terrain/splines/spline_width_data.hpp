#pragma once
// Width data points along one spline of a path: (index along the spline, width in metres).
// A width is measured from the centre line to the edge of the carved strip.
#include "engine/scene/type_info.hpp"
#include "engine/splines/spline_data.hpp"

namespace rivlo {

struct SplineWidthData {
    static constexpr const char* kTypeName = "SplineWidthData";
    engine::SplineData<float> widthData;

    static void Reflect(engine::Reflector<SplineWidthData>& r) { r.Field("widthData", &SplineWidthData::widthData); }
};

}  // namespace rivlo
