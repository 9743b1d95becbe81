#pragma once
// "Hidden/Geoloom/HeightAreaEffectStamp", pass 0: changes the current heights ("_MainTex")
// inside a stamp's area, without a texture. With h the source height, hw = h · RealHeight
// (metres above the tile's base; `_RealSize`.y = RealHeight) and f the falloff:
//   "_TERRACE"  r = lerp(hw, ⌊hw / `_TerraceSize`⌋ · `_TerraceSize`, `_TerraceStrength`): steps of
//               `_TerraceSize` metres;
//   "_BEACH"    the water level L = `_WorldPosY` − `_TileWorldY` (metres above the tile's base);
//               within `_BeachDistance` of it, d = hw − L becomes d · (|d| / distance)^`_BeachPower`,
//               a shelf that flattens towards the water and meets the ground at the distance;
//   "_REMAP"    r = 0.5 · curve(h / 0.5) through the 256 × 1 `_RemapCurve`: the tile's range 0 … 0.5
//               mapped through the curve;
//   noise ("_NOISE" + noise keyword, properties "_Noise" + "Noise" …): n = the noise value in
//               metres, combined with h by `_CombineMode` (a float) as a height n / RealHeight,
//               `_CombineBlend` being the Blend mode's amount;
//   dest = lerp(h, r, f). Without an effect keyword the source passes through.
// `_TileWorldY` (the tile's world y) lets the beach compare its world level with tile-relative
// heights. Only the beach power calls the C library (pow).
#include "engine/gpu/shader_library.hpp"

namespace rivlo {

inline constexpr const char* kHeightAreaEffectShader = "Hidden/Geoloom/HeightAreaEffectStamp";

bool RegisterHeightAreaEffectKernel(engine::ShaderLibrary& library);

}  // namespace rivlo
