#pragma once
// "Hidden/Geoloom/HeightmapStamp", pass 0: blits the current heights ("_MainTex", R16) through
// a height stamp into the spare height map. Per texel, with h the source height and p the
// stamp coordinate of the texel (`_Transform` · (u, v, 0, 1)):
//   "_TWIST"     p turns about the stamp centre by `_Twist` degrees · (1 − 2 · |p − 0.5|),
//                clamped at 0: full twist at the centre, none at the footprint's edge circle;
//   s          = `_StampTex` at p · `_ScaleOffset`.xy + .zw (its own filter and wrap, at the mip
//                level `_MipBias` selects when it has a chain);
//   "_EROSION"   s −= saturate(`_Erosion`) · max(0, s − mean of the four samples
//                `_ErosionSize` stamp texels away): peaks and ridges wear down, valleys stay;
//   s          = lerp(`_RemapRange`.x, .y, s); then the 256 × 1 `_HeightRemapCurve` at s with
//                "_USEHEIGHTREMAPCUVE"; 1 − s when `_Invert` is 1;
//   "_USEPOWORTILT" s = max(s, 0)^`_Power` + `_Tilt`.x · (p.x − 0.5) + `_Tilt`.z · (p.y − 0.5),
//                each tilt term multiplied by s when its `_TiltScale` flag is 1;
//   t          = lerp(`_HeightRemap`.x, .y, s): the stamp's bottom and top;
//   r          = the combine mode `_CombineMode` of h and t (combine_mode.hpp);
//   dest       = lerp(h, r, falloff · (1 − `_PlacementMask`.r)).
// The paste ("_PASTESTAMP"): t = `_HeightRemap`.x + s · `_HeightRenorm`.x + `_HeightRenorm`.y,
// combined as Override, and `_Transform` is size-normalised, so it is fed the texel's tile
// coordinate (i + 0.5) / (Rh − 1) instead of its uv.
//
// The falloff and the mask are read where the height rule puts the texel: local x =
// (i + 0.5) · scale x, tile coordinate (i + 0.5) / (Rh − 1); the falloff's stamp coordinate is
// the untwisted p. Twist and power call the C library's sin, cos and pow; everything else is
// plain float arithmetic and sqrt.
#include "engine/gpu/shader_library.hpp"

namespace rivlo {

inline constexpr const char* kHeightmapStampShader = "Hidden/Geoloom/HeightmapStamp";

// Width of the baked remap curves: texel i holds the curve at i / 256.
inline constexpr int kRemapCurveWidth = 256;

// The value of a baked remap curve at s (0 … 1): bilinear between the texels that hold the curve
// at i / 256, so s = i / 256 reads texel i exactly.
float SampleRemapCurve(const engine::Texture& curve, float s);

bool RegisterHeightStampKernel(engine::ShaderLibrary& library);

}  // namespace rivlo
