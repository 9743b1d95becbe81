#pragma once
// The kernels of the copy-paste stamp's layer and hole pastes:
//   "Hidden/Geoloom/PasteSplat", pass 0, two targets (the next index map, the next weight
//   map), no source: the copy's index and weight texel at the stamp coordinate, its layer
//   positions translated through "_Channels" (copy position i → the tile's, −1 when the tile
//   lacks it: that weight is dropped and the rest renormalised), mixed into the current texel
//   ("_OrigIndexMap", "_OrigWeightMap") by a = falloff · (1 − "_PlacementMask".g) · (1 − lock):
//   every current weight scales by 1 − a and the pasted weights, times a, are added. Texels the
//   paste does not reach pass through.
//   "Hidden/Geoloom/HoleStamp" with "_COPYPASTE": dest = min(src, lerp(1, "_PasteTex" at the
//   stamp coordinate, falloff)), so a paste only adds holes.
// Both read "_Transform" (tile uv to stamp uv, size-normalised) and the falloff properties;
// the falloff's world-space noise reads "_NoiseUV".
#include "engine/gpu/gpu_device.hpp"
#include "engine/gpu/shader.hpp"

namespace rivlo {

inline constexpr const char* kPasteSplatShader = "Hidden/Geoloom/PasteSplat";
inline constexpr const char* kCopyPasteKeyword = "_COPYPASTE";
inline constexpr int kPasteChannels = 32;

// False when the name was already taken.
bool RegisterPasteKernels(engine::ShaderLibrary& library);
// Registers the paste kernel (and the layer and hole kernels it pairs with) unless present.
void EnsurePasteKernels(engine::GpuDevice& gpu);

// The hole kernel's "_COPYPASTE" variant, one row.
void HolePasteRow(const engine::PassContext& c, const engine::PassRow& row);

}  // namespace rivlo
