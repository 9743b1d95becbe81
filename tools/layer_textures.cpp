/*
 * Builds four tileable RGB images by evaluating a colour formula at each texel. Hash scrambles a
 * grid point, Lattice wraps the point by the period first, ValueNoise blends four lattice values,
 * and Fbm sums several periods. Make runs a formula over the image and turns its colours into
 * bytes. Nothing is kept between calls, so coordinates and the fixed seeds alone decide the
 * output.
 */
#include "layer_textures.hpp"

#include <algorithm>
#include <cmath>

namespace media {

namespace {

constexpr int kSize = kLayerTextureSize;

// Unsigned arithmetic wraps by definition, so overflow gives the same bits on every machine. The
// shifts carry high bits down into the low 16 that Lattice keeps.
std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

float Lattice(int x, int y, int period, std::uint32_t seed) {
    // The second modulo makes negative remainders positive. With period 4, cell 4 becomes 0 and -1
    // becomes 3, so the right edge blends towards the left edge's values.
    const auto wrap = [period](int v) { return static_cast<std::uint32_t>(((v % period) + period) % period); };
    return static_cast<float>(Hash(wrap(x), wrap(y), seed) & 0xffffu) / 65535.0f;
}

// Value noise in 0 .. 1 with `period` cells across the image, so it tiles.
float ValueNoise(int px, int py, int period, std::uint32_t seed) {
    const float cell = static_cast<float>(kSize) / static_cast<float>(period);
    const float fx = static_cast<float>(px) / cell, fy = static_cast<float>(py) / cell;
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
    // These weights have zero slope at both ends, which softens the grid lines. At period 4 a cell
    // is 64 texels, so px = 80 gives fx = 1.25 and a weight of 0.15625. At period 256 the weight
    // is 0 and each texel takes its lattice value unblended.
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    const float a = Lattice(ix, iy, period, seed), b = Lattice(ix + 1, iy, period, seed);
    const float c = Lattice(ix, iy + 1, period, seed), d = Lattice(ix + 1, iy + 1, period, seed);
    const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

// Octaves from `period` cells up, each twice as fine and half as strong; 0 .. 1.
float Fbm(int px, int py, int period, int octaves, std::uint32_t seed) {
    float sum = 0.0f, weight = 0.5f, total = 0.0f;
    for (int o = 0; o < octaves && period <= kSize; ++o, period *= 2, weight *= 0.5f) {
        sum += weight * ValueNoise(px, py, period, seed + static_cast<std::uint32_t>(o));
        total += weight;
    }
    // Dividing by the weights really used keeps the range even when the period limit cuts octaves
    // short; three octaves total 0.875. At least one octave must run, or this is 0 / 0.
    return sum / total;
}

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

struct Colour {
    float r, g, b;
};

template <class Shade>
LayerTexture Make(const std::string& name, Shade shade) {
    LayerTexture t{name, std::vector<std::uint8_t>(static_cast<std::size_t>(kSize) * kSize * 3)};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const Colour c = shade(x, y);
            std::uint8_t* p = &t.rgb[(static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 3];
            p[0] = Byte(c.r);
            p[1] = Byte(c.g);
            p[2] = Byte(c.b);
        }
    return t;
}

Colour Scale(Colour c, float s) { return {c.r * s, c.g * s, c.b * s}; }

}  // namespace

std::vector<LayerTexture> MakeLayerTextures() {
    std::vector<LayerTexture> out;
    // Grass: patches of lighter and darker green with fine blades.
    out.push_back(Make("grass", [](int x, int y) {
        const float patches = Fbm(x, y, 4, 3, 11), blades = ValueNoise(x, y, 128, 12);
        const Colour base{0.24f, 0.46f, 0.16f};
        Colour c = Scale(base, 0.75f + 0.45f * patches + 0.25f * (blades - 0.5f));
        c.r += 0.06f * (patches - 0.5f);
        return c;
    }));
    // Rock: grey with veins where a noise crosses its middle, and grain.
    out.push_back(Make("rock", [](int x, int y) {
        const float body = Fbm(x, y, 4, 5, 21);
        // The vein is 1 where the noise is 0.5 and fades to 0 at a distance of 0.125. A noise of
        // 0.55 gives 0.6, which darkens s by 0.21.
        const float vein = 1.0f - std::min(1.0f, 8.0f * std::abs(Fbm(x, y, 8, 3, 22) - 0.5f));
        const float grain = ValueNoise(x, y, 256, 23);
        const float s = 0.7f + 0.5f * body + 0.15f * (grain - 0.5f) - 0.35f * vein;
        return Scale(Colour{0.46f, 0.44f, 0.41f}, s);
    }));
    // Sand: pale with soft undulations and fine grain.
    out.push_back(Make("sand", [](int x, int y) {
        const float ripples = ValueNoise(x, y, 16, 31), grain = ValueNoise(x, y, 256, 32), body = Fbm(x, y, 2, 3, 33);
        const float s = 0.88f + 0.12f * ripples + 0.1f * (grain - 0.5f) + 0.1f * (body - 0.5f);
        return Scale(Colour{0.78f, 0.69f, 0.49f}, s);
    }));
    // Dirt: brown with darker clods and a few light pebbles.
    out.push_back(Make("dirt", [](int x, int y) {
        const float clods = Fbm(x, y, 8, 4, 41), pebbles = ValueNoise(x, y, 64, 42);
        float s = 0.7f + 0.55f * clods;
        // The ramp starts at zero, so pebbles have no hard rim: 0.93 adds 0.25 and 1.0 adds 0.5.
        if (pebbles > 0.86f) s += 0.5f * (pebbles - 0.86f) / 0.14f;
        return Scale(Colour{0.41f, 0.30f, 0.20f}, s);
    }));
    return out;
}

}  // namespace media
