#pragma once
// The kernels of the copy-paste stamp's tree and detail pastes. Both read "_Transform" (tile uv
// to stamp uv, as the layer paste does), the falloff properties with "_NoiseUV", the clear map
// ("_ClearMask", "_ClearLayer") and "_PlacementMask".
//
// "Hidden/Geoloom/TreePasteStamp", pass 0, two RGBA16F targets of the copy's tree data size, no
//   source: texel i is stored tree i ("_TreePos", "_TreeRand", copy_vegetation.hpp) as a tree
//   candidate of the tile (terrain/trees/tree_kernels.hpp): x and z across the tile, y the
//   height of the ground ("_Heightmap") plus the tree's own height above it over the tile's
//   RealHeight ("_RealSize".y), its weight; (prototype, height scale, width scale, rotation)
//   with the stamp's yaw ("_StampTransform") added to the rotation. A tree is dropped (weight 0)
//   outside the copy or the tile, where its prototype has no tile index ("_Indexes" < 0), and
//   where falloff · (1 − clear) · (1 − tree occlusion "_PlacementMask".B) does not exceed the
//   tree's own hash in 0 … 1, so the falloff thins the trees near the edge.
// "Hidden/Geoloom/DetailPasteStamp", pass 0, a blit of the copy's density layer into an R8
//   layer at the tile's detail resolution: the stored density at the stamp uv (point-sampled:
//   densities are counts) × "_Weight" × falloff × (1 − clear) × (1 − detail occlusion
//   "_PlacementMask".A); 0 outside the copy.
#include "engine/gpu/gpu_device.hpp"
#include "engine/gpu/shader.hpp"

namespace rivlo {

inline constexpr const char* kTreePasteShader = "Hidden/Geoloom/TreePasteStamp";
inline constexpr const char* kDetailPasteShader = "Hidden/Geoloom/DetailPasteStamp";

// False when a name was already taken.
bool RegisterVegetationPasteKernels(engine::ShaderLibrary& library);
// Registers both kernels unless they are there already.
void EnsureVegetationPasteKernels(engine::GpuDevice& gpu);

}  // namespace rivlo
