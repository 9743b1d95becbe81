#pragma once
// Texture sampling by GPU rules. Texel i covers [i, i + 1) / size, its centre is at
// (i + 0.5) / size. Point sampling takes texel floor(uv * size); bilinear sampling blends the
// four texels around uv * size - 0.5. Coordinates outside a texture clamp to the edge texel
// or wrap around (repeat), per the texture's wrap mode.
//
// Mip levels: a read at level of detail `lod` samples the nearest level of the chain
// (floor(lod + 0.5), clamped to the chain), as a bilinear or point filter does on a GPU (no
// blend between levels). A full-screen pass reads a texture at lod = log2(texture width /
// target width) + bias, never below 0 (PassMipLevel).
#include "engine/core/vector.hpp"
#include "engine/gpu/texture.hpp"

namespace engine {

// The filter and wrap mode of the texture.
Vector4 Sample(const Texture& t, Vector2 uv);
Vector4 SamplePoint(const Texture& t, Vector2 uv, WrapMode wrap);
Vector4 SampleBilinear(const Texture& t, Vector2 uv, WrapMode wrap);
// One channel, for kernels on single-channel maps.
float SampleChannel(const Texture& t, Vector2 uv, int channel);
float SampleBilinearChannel(const Texture& t, Vector2 uv, int channel, WrapMode wrap);

// The level of detail a full-screen pass over a target `targetWidth` texels wide reads `t` at.
float PassMipLevel(const Texture& t, int targetWidth, float bias);
// The level a read at `lod` uses.
const Texture& MipForLod(const Texture& t, float lod);
// Sample at a level of detail, with the texture's filter and wrap mode.
Vector4 SampleLod(const Texture& t, Vector2 uv, float lod);
float SampleChannelLod(const Texture& t, Vector2 uv, int channel, float lod);

// Texel index of coordinate i in [0, size) after wrapping.
inline int WrapTexel(int i, int size, WrapMode wrap) {
    if (wrap == WrapMode::Clamp) return i < 0 ? 0 : (i >= size ? size - 1 : i);
    const int r = i % size;
    return r < 0 ? r + size : r;
}

// (1 / width, 1 / height, width, height), the texel-size vector passes use for neighbour taps.
inline Vector4 TexelSize(const Texture& t) {
    const float w = static_cast<float>(t.Width()), h = static_cast<float>(t.Height());
    return {1.0f / w, 1.0f / h, w, h};
}

// The uv of texel (x, y)'s centre in a width x height target.
inline Vector2 TexelCentreUv(int x, int y, int width, int height) {
    return {(static_cast<float>(x) + 0.5f) / static_cast<float>(width),
            (static_cast<float>(y) + 0.5f) / static_cast<float>(height)};
}

}  // namespace engine
