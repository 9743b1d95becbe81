#pragma once
// The kernels behind the derived per-tile maps:
//   "Hidden/Geoloom/NormalMapGen"    pass 0, no source: world-space normals of "_Heightmap"
//   "Hidden/Geoloom/CurvatureMapGen" pass 0, no source: curvature of "_Normalmap"
//   "GeoloomComputeFlowMap"          "CSComputeOutflow", "CSUpdateWater", "CSVelocityField"
//
// Normal map (RGBA8): the unit normal n (y up) of the height field in world space, stored as
// n · 0.5 + 0.5 with alpha 1. Texel (i, j) is height vertex (i, j); slopes are central
// differences over the neighbouring vertices, in metres from "_RealSize" = (scale x · Rh,
// 2 · scale y, scale z · Rh, 0). On a border the vertex beyond is read from the neighbour
// bound on that side ("_Heightmap_PX" with "_PX", and so on; the neighbour's first column is
// this tile's last, so the vertex beyond is its second); without one the difference is
// one-sided. Two tiles therefore compute the same normal for a shared border vertex.
//
// Curvature map (R8): 0.5 + kCurvatureGain · divergence of the normal's horizontal part, per
// height vertex, clamped to 0 .. 1. 0.5 is flat, above 0.5 convex (hill tops, ridges), below
// concave (valleys). A curvature texel at local position x reads the normal map at vertex
// position x / scale x, across borders from the neighbours' normal maps ("_Normalmap_NX" …).
//
// Flow (R8 velocity): a pipe-model water simulation, see map_gen_kernels.cpp.
#include "engine/gpu/shader_library.hpp"

namespace rivlo {

inline constexpr const char* kNormalMapShader = "Hidden/Geoloom/NormalMapGen";
inline constexpr const char* kCurvatureMapShader = "Hidden/Geoloom/CurvatureMapGen";
inline constexpr const char* kFlowMapCompute = "GeoloomComputeFlowMap";

inline constexpr float kCurvatureGain = 4.0f;
// The thin film of water the flow simulation starts from.
inline constexpr float kFlowInitialWater = 0.00013f;
// Flow speed (water cells per round, relative to the water present) stored as 1 in the map.
inline constexpr float kFlowSpeedForOne = 2.0f;

// Registers the three; false when a name is already taken.
bool RegisterMapGenKernels(engine::ShaderLibrary& library);

}  // namespace rivlo
