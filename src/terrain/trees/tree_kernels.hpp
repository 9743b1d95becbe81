#pragma once
// The tree kernels, shared with the object scatter:
//
// "Hidden/Geoloom/VegetationFilter", pass 0, two RGBA16F targets of 512 × yCount: texel
//   i = row · 512 + column is candidate i (none from _InstanceCount on: weight 0). Target 0 =
//   (x, stored height + _HeightOffset / RealHeight − sink, z, weight), x and z across the tile
//   in 0 … 1; target 1 = (prototype draw, height scale, width scale, rotation in radians).
// "GeoloomPositionToOcclusionMask", kernel "CSMain" (512 × 1 × 1 threads): marks the mask texel
//   under every candidate with a positive weight, in B of "_Result" (R with "_R8"). One thread
//   does the marking, so no two threads ever write one texel.
// "Hidden/Geoloom/TreeHeightMod", pass 0 (a blit of the height map): adds
//   _Amount / _RealHeight · f(d / _Width) · (1 − _PlacementMask.R), d the distance to the nearest
//   own tree (_TreeSDF); f is 1 within 40 % of the width and falls smoothly to 0 at the width.
// "Hidden/Geoloom/TreeSplatMod", pass 0 (a draw into the next index and weight maps): paints
//   layer _Index with _Amount · f(d / _Width) (× the filter set with "_APPLYFILTER") where the
//   texture lock and _PlacementMask.G leave room.
#include "engine/gpu/gpu_device.hpp"

namespace rivlo {

inline constexpr const char* kVegetationFilterShader = "Hidden/Geoloom/VegetationFilter";
inline constexpr const char* kPositionToOcclusionMaskCompute = "GeoloomPositionToOcclusionMask";
inline constexpr const char* kTreeHeightModShader = "Hidden/Geoloom/TreeHeightMod";
inline constexpr const char* kTreeSplatModShader = "Hidden/Geoloom/TreeSplatMod";
inline constexpr int kCandidateRowWidth = 512;

bool RegisterTreeKernels(engine::ShaderLibrary& library);
// Registers the kernels with the device's library unless they are there already.
void EnsureTreeKernels(engine::GpuDevice& gpu);

// The effect falloff of TreeHeightMod and TreeSplatMod: 1 up to 40 % of the width, then a
// smoothstep down to 0 at the width (a zero width gives 1 only at distance 0).
float TreeEffectFalloff(float distance, float width);

}  // namespace rivlo
