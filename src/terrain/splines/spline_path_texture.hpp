#pragma once
// "Hidden/Geoloom/SplinePathTexture": paints a path's layer (and its embankment layer) from its
// spline field into the next index and weight maps (two targets, the encoding of
// terrain/core/layer_texel.hpp).
//
// Per alpha texel (cell-centred) d = the field's R at the same tile uv, or max(R, 0) without
// "_TREATASAREA" (a path's field is negative only within its own width, which counts as on the
// spline). Nothing changes where no spline wrote (A = 0).
//   main layer "_Channel":  a = "_SplatWeight" · f(d), f = 1 for d ≤ "_SplatWidth", falling
//                           linearly to 0 at "_SplatWidth" + "_SplatSmoothness"; with
//                           "_SPLINECURVETEXTUREWEIGHT" times the curve "_SplineTextureWeight"
//                           at d / ("_SplatWidth" + "_SplatSmoothness").
//   "_EMBANKMENT" layer "_EmbankmentChannel": on the height fade, "_HeightWidth" < d <
//                           "_HeightWidth" + "_HeightSmoothness", 1 at the inner edge falling
//                           linearly to 0 at the outer, painted before the main layer.
// With a "_SPLAT…" noise ("_Splat…" properties, metres, at "_NoiseUV") the main layer's
// distance moves by the noise, so the painted edge is ragged. Both are scaled by what the
// texel's texture lock leaves, as every texture stamp's are.
#include "engine/gpu/shader_library.hpp"

namespace rivlo {

inline constexpr const char* kSplinePathTextureShader = "Hidden/Geoloom/SplinePathTexture";

bool RegisterSplinePathTextureKernel(engine::ShaderLibrary& library);

}  // namespace rivlo
