#pragma once
// Row helpers shared by the height-stamp kernels. A height pass writes Rh × Rh vertices and,
// by the height rule, evaluates texel i at local x = (i + 0.5) · scale x: uv (i + 0.5) / Rh for
// height-normalised stamp matrices, tile coordinate (i + 0.5) / (Rh − 1) for everything read
// across the tile (falloff areas, masks, noise).
#include "engine/core/matrix4x4.hpp"
#include "engine/gpu/row_sampler.hpp"
#include "engine/gpu/shader.hpp"
#include "terrain/core/falloff_kernels.hpp"

namespace rivlo {

inline constexpr int kFalloffNoiseRow = 13;

struct HeightRow {
    engine::UvRow uv;      // the target's texel centres
    engine::UvRow tileUv;  // the same texels across the tile, 0 … 1 vertex to vertex
};
HeightRow HeightRowOf(const engine::PassRow& row);

// Texels [x0, x1) of a row whose stamp coordinate p may lie in the footprint [0, 1]², with a
// texel of margin on each side.
void FootprintSpan(engine::UvRow p, int width, int& x0, int& x1);

// The row carried through an affine stamp matrix: p = m · (u, v, 0, 1).
engine::UvRow StampRow(const engine::Matrix4x4& m, engine::UvRow base);

// The source heights of the row ("_MainTex"), resampled if its size differs; 0 without one.
void LoadSourceHeights(const engine::PassContext& c, const engine::PassRow& row, float* h);

// The falloff of `count` texels with stamp coordinates `stamp` (one per texel) along a height
// row; `noiseUv` is the pass's "_NoiseUV". Its noise uses scratch rows kFalloffNoiseRow − 1 .. + 2.
void FalloffRow(const FalloffParams& falloff, engine::Vector4 noiseUv, const HeightRow& r, const float* stampX,
                const float* stampY, int count, float* out);

// True when the falloff is 1 everywhere (a global falloff without area or paint factors).
inline bool FalloffIsOne(const FalloffParams& f) {
    return f.shape == FalloffShape::Global && !f.splineArea && !f.paintArea;
}

}  // namespace rivlo
