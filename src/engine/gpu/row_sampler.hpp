#pragma once
// Row-at-a-time reads for pass kernels. A pass working along a row of its target resolves a
// texture's format and wrap mode once per row instead of once per texel, and steps an affine
// uv along the row (texel x reads at origin + x · step) instead of multiplying a matrix per
// texel. Each value equals the per-texel sampler's (SampleBilinearChannel, LoadChannel) at the
// same uv, bit for bit, so a kernel may mix both.
#include "engine/core/matrix4x4.hpp"
#include "engine/core/vector.hpp"
#include "engine/gpu/texture.hpp"

namespace engine {

// uv of texel x = (origin.x + x · step.x, origin.y + x · step.y), in float.
struct UvRow {
    Vector2 origin;
    Vector2 step;
    Vector2 At(int x) const {
        const float fx = static_cast<float>(x);
        return {origin.x + fx * step.x, origin.y + fx * step.y};
    }
};

// Row y of a width x height target at its texel centres: u = (x + 0.5) / width stepped as
// 0.5 / width + x / width, v = (y + 0.5) / height.
UvRow TargetUvRow(int y, int width, int height);
// The same row carried through an affine matrix, p = m · (u, v, 0, 1), keeping p.xy.
UvRow AffineUvRow(const Matrix4x4& m, int y, int width, int height);

// Channel c of row y: Width() values.
void LoadRow(const Texture& t, int y, int channel, float* out);
// Row y as whole texels: Width() values, each what Load gives (missing channels 0, alpha 1).
void LoadTexelRow(const Texture& t, int y, Vector4* out);
// Bilinear samples of channel c at uv.At(0 .. count - 1).
void SampleBilinearRow(const Texture& t, int channel, UvRow uv, int count, WrapMode wrap, float* out);
// Channels first .. first + channels − 1 of the same row into out[0 .. channels − 1], the taps
// found once for all of them.
void SampleBilinearRowChannels(const Texture& t, int first, int channels, UvRow uv, int count, WrapMode wrap,
                               float* const* out);
// Bilinear samples of channel c at (u[i], v[i]) for i < count: the same blocks for taps that
// do not follow a row (twisted or displaced coordinates, curve lookups).
void SampleBilinearPoints(const Texture& t, int channel, const float* u, const float* v, int count, WrapMode wrap,
                          float* out);
// The texture's own filter and wrap mode.
void SampleRow(const Texture& t, int channel, UvRow uv, int count, float* out);

}  // namespace engine
