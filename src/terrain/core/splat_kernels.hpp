#pragma once
// The layer and hole kernels: "Hidden/Geoloom/SplatFilter" (paints one layer into the next
// index and weight maps, two targets), "Hidden/Geoloom/HoleStamp" (cuts the next hole map),
// the compute shaders "GeoloomRasterToTerrain" (index and weight maps into a tile's alpha-map
// layout) and "GeoloomAlphaSeamer" (a tile's border pulled from its neighbour's through the
// layer remap in "_Mapping").
#include "engine/gpu/gpu_device.hpp"

namespace rivlo {

inline constexpr const char* kRasterToTerrainCompute = "GeoloomRasterToTerrain";
inline constexpr const char* kAlphaSeamerCompute = "GeoloomAlphaSeamer";
inline constexpr int kRasterThreads = 8;
inline constexpr int kAlphaSeamThreads = 512;
// Alpha-map textures a raster fills at most (32 layers, four a texture).
inline constexpr int kMaxAlphaTextures = 8;

// False when one of the names was already taken (the others are still registered).
bool RegisterSplatKernels(engine::ShaderLibrary& library);
// Registers them in the device unless they are there already.
void EnsureSplatKernels(engine::GpuDevice& gpu);

}  // namespace rivlo
