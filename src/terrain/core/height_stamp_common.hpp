#pragma once
// What the three height stamps share: their bounds rule, the noise origin they hand their
// kernels, the baked remap curve and the registration of their kernels in a device.
#include <memory>
#include <optional>

#include "engine/core/bounds.hpp"
#include "engine/core/curve.hpp"
#include "engine/core/vector.hpp"
#include "engine/gpu/texture_2d.hpp"

namespace engine {
class GpuDevice;
class TerrainTile;
class Transform;
}  // namespace engine

namespace rivlo {

struct FalloffFilter;

// The box the stamp's falloff decides, if it does: a spline-area falloff with an area answers
// the area's bounds, a global falloff with a clamping paint area the paint area's. The falloff
// is the stamp's own unless an enabled FalloffOverride sits on its object or above. Empty when
// the stamp's own footprint rule applies.
std::optional<engine::Bounds> FalloffDecidedBounds(const FalloffFilter& own, const engine::Transform& transform);

// "_NoiseUV" for a tile: ((corner x + origin x) / size x, (corner z + origin z) / size z,
// density, 0), the origin being the translation of the global "_GlobalOriginMTX".
engine::Vector4 NoiseUvOf(engine::TerrainTile& tile, float density);

// 256 × 1 R16 (no mips, clamp, bilinear) whose texel i holds the curve at i / 256.
std::unique_ptr<engine::Texture2D> BakeRemapCurve(const engine::Curve& curve);

// The linear curve (0, 0) – (1, 1).
engine::Curve LinearCurve();

// Registers "Hidden/Geoloom/HeightmapStamp", "Hidden/Geoloom/HeightAreaEffectStamp" and
// "Hidden/Geoloom/MeshStamp" in the device unless it has them.
void EnsureHeightKernels(engine::GpuDevice& gpu);

}  // namespace rivlo
