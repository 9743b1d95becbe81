#pragma once
// The density, clear and occlusion kernels of the scatter stamps:
//   "Hidden/Geoloom/DetailFilter"         a detail layer's density (R8) at detail resolution;
//   "Hidden/Geoloom/CombineDetailBuffers" the source and "_Merge" merged, the larger density;
//   "Hidden/Geoloom/ClearFilter"          the clear map with this stamp's coverage painted at
//                                         layer "_LayerIndex" (scatter_rules.hpp);
//   "Hidden/Geoloom/OccludeLayer"         an occlusion mask raised to "_Mask" × strength per
//                                         channel (the larger value wins), or with "_ISSPLAT"
//                                         a weight map whose texture lock (A) is raised by
//                                         "_Mask".y × strength.
// All of them are drawn over the stamp's filter set (filter_evaluator.hpp).
#include "engine/gpu/gpu_device.hpp"

namespace rivlo {

inline constexpr const char* kDetailFilterShader = "Hidden/Geoloom/DetailFilter";
inline constexpr const char* kCombineDetailShader = "Hidden/Geoloom/CombineDetailBuffers";
inline constexpr const char* kClearFilterShader = "Hidden/Geoloom/ClearFilter";
inline constexpr const char* kOccludeLayerShader = "Hidden/Geoloom/OccludeLayer";

// False when one of the names was already taken (the others are still registered).
bool RegisterScatterKernels(engine::ShaderLibrary& library);
// Registers them in the device unless they are there already.
void EnsureScatterKernels(engine::GpuDevice& gpu);

}  // namespace rivlo
