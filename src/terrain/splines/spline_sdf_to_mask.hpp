#pragma once
// "Hidden/Geoloom/SDFToMask": occlusion along a spline, from its field into an occlusion mask.
//
// Per mask texel (cell-centred) d = the field's R at the same tile uv, or max(R, 0) without
// "_TREATASAREA" (a path's field is negative only within its own width, which counts as on the
// spline), less "_CellRadius" (metres from a mask cell's centre to its corners): a cell is
// occluded as far as its nearest point is, so that whatever a consumer places anywhere in
// the cell keeps the whole width clear. Each channel has a width and a smoothness: R "_HeightWidth"/"_HeightSmoothness",
// G "_SplatWidth"/"_SplatSmoothness", B "_TreeWidth"/"_TreeSmoothness", A "_DetailWidth"/
// "_DetailSmoothness". A channel with width ≥ 0 becomes max(old, o) with o = 1 for d ≤ width,
// falling linearly to 0 at width + smoothness, and 0 where no spline wrote; a width of −1
// copies the channel unchanged. With "_SPLINECURVETREEWEIGHT" ("_SPLINECURVEDETAILWEIGHT") B (A)
// is multiplied by the curve "_SplineTreeWeight" ("_SplineDetailWeight") at d / (width +
// smoothness).
#include "engine/gpu/shader_library.hpp"

namespace rivlo {

inline constexpr const char* kSdfToMaskShader = "Hidden/Geoloom/SDFToMask";
inline constexpr const char* kSplineOcclusionName = "SplinePath::OcclusionRender";

bool RegisterSdfToMaskKernel(engine::ShaderLibrary& library);

}  // namespace rivlo
