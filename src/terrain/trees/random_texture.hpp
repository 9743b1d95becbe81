#pragma once
// The 64 × 64 random texture that tree and object stamps decorrelate their candidates with:
// half-float RGBA, point filtered, no mips. Texels in row-major order from (0, 0), x fastest,
// each four successive draws of a xorshift generator started at 8381406 (x, y, z, w), rounded
// to half precision. Made once per device and kept by it.
#include "engine/gpu/texture_2d.hpp"

namespace rivlo {

inline constexpr int kRandomTextureSize = 64;
inline constexpr std::uint32_t kRandomTextureSeed = 8381406u;

const engine::Texture2D& RandomTexture();

}  // namespace rivlo
