#pragma once
// Poisson-disc candidate patterns for the scatter stamps. A pattern of size D is a D × D
// texture whose texel (a, b) holds, in R and G, where the one point of cell (a, b) sits inside
// that cell (0 … 1 on each axis). The pattern wraps: points of cells on opposite edges keep
// their distance across the edge too, so it can be tiled and shifted freely. Points keep at
// least kPoissonMinDistance cells apart wherever dart throwing found such a place.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/gpu/texture_2d.hpp"

namespace rivlo {

inline constexpr float kPoissonMinDistance = 0.7f;  // in cells

// An RGBA8 pattern (B 0, A 1), point filtered, repeating; the same texels for the same inputs.
std::unique_ptr<engine::Texture2D> GeneratePoissonDisc(int size, std::uint32_t seed,
                                                       std::string name = "PoissonDisc");

}  // namespace rivlo
