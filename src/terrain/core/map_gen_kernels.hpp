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
// Curvature map (R8): 0.5 + clamp(divergence of the normal's horizontal part per metre · 1 m,
// −0.5, 0.5). 0.5 is flat, above 0.5 convex (hill tops, ridges: the normals spread apart),
// below concave (valleys). A curvature texel at local position x reads the normal map at vertex
// position x / scale x, across borders from the neighbours' normal maps ("_Normalmap_NX" …);
// "_RealSize" (as for the normal map) gives the metres between vertices.
//
// Flow (R8 velocity): a pipe-model water simulation (map_gen_kernels.cpp); the stored value is
// the flow speed in simulation cells per round, clamped to 0 .. 1.
#include "engine/gpu/shader_library.hpp"

namespace rivlo {

inline constexpr const char* kNormalMapShader = "Hidden/Geoloom/NormalMapGen";
inline constexpr const char* kCurvatureMapShader = "Hidden/Geoloom/CurvatureMapGen";
inline constexpr const char* kFlowMapCompute = "GeoloomComputeFlowMap";

// Metres that one unit of divergence per metre maps to (curvature value 0.5 + div · this).
inline constexpr float kCurvatureScale = 1.0f;
// The thin film of water the flow simulation starts from.
inline constexpr float kFlowInitialWater = 0.00013f;

// Registers the three; false when a name is already taken.
bool RegisterMapGenKernels(engine::ShaderLibrary& library);

}  // namespace rivlo
