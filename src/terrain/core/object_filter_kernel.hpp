#pragma once
// "Hidden/Geoloom/ObjectFilter": one object candidate per texel i = row · 512 + column of three
// 512 × yCount targets, i < "_InstanceCount":
//   target 0 (x, y, z, w): x, z across the tile (0 .. 1), y the ground height as a fraction of
//            the tile's height range, lowered by the template's sink; w the weight, ≤ 0 for
//            no object;
//   target 1 the rotation quaternion (x, y, z, w);
//   target 2 (scale x, y, z, template index).
// Candidates sit on a jittered grid over the tile (the jitter read from the Poisson disc
// "_Disc" scaled by "_DiscStrength", or drawn when no disc is bound). Their weight is the
// filter set × (1 − clear for later clear layers) × (1 − "_ObjectMask".R) × the distance rules
// × (height ≥ "_MinHeight" metres above the tile) × the template's weight range; the template
// is drawn by the records' weights (+1 each) from "_Randomizations" (88-byte records).
// Random draws come from a xorshift of "_Seed" and the candidate index, so results do not
// depend on how rows are split over threads.
#include "engine/gpu/gpu_device.hpp"

namespace rivlo {

inline constexpr const char* kObjectFilterShader = "Hidden/Geoloom/ObjectFilter";
inline constexpr int kCandidateRowWidth = 512;

bool RegisterObjectFilterKernel(engine::ShaderLibrary& library);
// Registers it unless a shader of that name is there already.
void EnsureObjectFilterKernel(engine::GpuDevice& gpu);

}  // namespace rivlo
