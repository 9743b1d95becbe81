#pragma once
// "Hidden/Geoloom/SplinePathHeight": carves a path's heights from its spline field.
//
// Per height texel (corner-sampled: texel i at tile u = i / (W − 1)) the field is read at the
// same tile uv; d = its R (metres beyond the spline's own width). The target stored height is
// ("G" − "_TerrainHeight") / "_RealHeight" − "_Trench" · profile / "_RealHeight", the profile
// being 1, or with "_SPLINECURVETRENCHWEIGHT" the curve "_TrenchCurve" at d / "_Width". The weight is 1 for
// d ≤ "_Width", falls to 0 at d ≥ "_Width" + "_Smoothness" (eased by the "_FALLOFF…" keyword)
// and is 0 where no spline wrote (A = 0). With a "_HEIGHT…" noise ("_Height…" properties,
// metres) the target rises by the noise; with a "_FALLOFF…" noise the distance beyond "_Width"
// moves by it (a ragged embankment). Both read the texel's place from "_NoiseUV". The old
// height h becomes
//   Override (0): lerp(h, target, weight)
//   Max (1):      max(h, lerp(h, target, weight · "_Blend"))
//   Min (2):      min(h, lerp(h, target, weight · "_Blend"))
//   Blend (9):    lerp(h, target, weight · "_Blend")
#include "engine/gpu/shader_library.hpp"

namespace rivlo {

inline constexpr const char* kSplinePathHeightShader = "Hidden/Geoloom/SplinePathHeight";

bool RegisterSplinePathKernels(engine::ShaderLibrary& library);

}  // namespace rivlo
