#pragma once
// The 128 × 1 look-up textures of a spline path's profile curves: texel i holds curve(i / 128).
// The trench profile is R32F, the weight curves R8; bilinear, clamped, never saved.
#include "engine/core/curve.hpp"
#include "terrain/core/built_texture.hpp"

namespace rivlo {

inline constexpr int kSplineCurveLutWidth = 128;

// Builds `lut` from `curve` when it is missing; answers the texture.
engine::Texture2D* UpdateSplineCurveLut(BuiltTexture& lut, const engine::Curve& curve, engine::TextureFormat format,
                                        const char* name);

// The curve's value at u (0 … 1) from a look-up texture, as the kernels read it.
float SampleSplineCurveLut(const engine::Texture& lut, float u);

}  // namespace rivlo
