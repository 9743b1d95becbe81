#pragma once
// Registers every kernel of the derived maps, seams and distance fields in a device's shader
// library: the normal, curvature and flow map generators, "GeoloomHeightSeamer",
// "Hidden/Geoloom/JumpFloodSDF" and "Hidden/Geoloom/CombineSDF".
#include "engine/gpu/gpu_device.hpp"
#include "terrain/core/height_seamer.hpp"
#include "terrain/core/jump_flood_sdf.hpp"
#include "terrain/core/map_gen_kernels.hpp"

namespace rivlo {

// False when one of the names was already taken (the others are still registered).
inline bool RegisterMapKernels(engine::ShaderLibrary& library) {
    const bool maps = RegisterMapGenKernels(library);
    const bool seams = RegisterHeightSeamer(library);
    const bool sdf = RegisterSdfKernels(library);
    return maps && seams && sdf;
}

// Registers them in the device unless they are there already (a world's device gets them on
// first use).
inline void EnsureMapKernels(engine::GpuDevice& gpu) {
    if (!gpu.FindShader(kNormalMapShader)) RegisterMapKernels(gpu.Shaders());
}

}  // namespace rivlo
