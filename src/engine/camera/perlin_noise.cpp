#include "engine/camera/perlin_noise.hpp"

#include <cmath>
#include <cstdint>

namespace engine {

namespace {

std::uint32_t Hash(std::uint32_t x) {
    // A 32-bit integer mixer (xorshift-multiply rounds).
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

std::uint32_t Hash3(std::int32_t x, std::int32_t y, std::int32_t z) {
    std::uint32_t h = Hash(static_cast<std::uint32_t>(x) + 0x9e3779b9U);
    h = Hash(h ^ (static_cast<std::uint32_t>(y) + 0x85ebca6bU));
    return Hash(h ^ (static_cast<std::uint32_t>(z) + 0xc2b2ae35U));
}

float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
float Mix(float a, float b, float t) { return a + (b - a) * t; }

// Gradient of a 1D cell: a slope in [-1, 1]; cells repeat with kPerlin1DPeriod.
float Gradient1(std::int32_t cell, float offset) {
    auto wrapped = static_cast<std::uint32_t>(cell) & static_cast<std::uint32_t>(kPerlin1DPeriod - 1);
    float g = static_cast<float>(Hash(wrapped) & 0xFFFFU) / 32767.5f - 1.0f;
    return g * offset;
}

// Gradient of a 3D cell: one of the twelve edge directions of a cube.
float Gradient3(std::uint32_t hash, float x, float y, float z) {
    switch (hash % 12U) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x + z;
        case 5: return -x + z;
        case 6: return x - z;
        case 7: return -x - z;
        case 8: return y + z;
        case 9: return -y + z;
        case 10: return y - z;
        default: return -y - z;
    }
}

}  // namespace

float PerlinNoise1D(float x) {
    float fl = std::floor(x);
    auto cell = static_cast<std::int32_t>(fl);
    float t = x - fl;
    // A slope of at most 1 reaches at most 0.5 in the middle of a cell: scale to about [-1, 1].
    return 2.0f * Mix(Gradient1(cell, t), Gradient1(cell + 1, t - 1), Fade(t));
}

float PerlinNoise3D(Vector3 p) {
    float fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy), iz = static_cast<std::int32_t>(fz);
    float x = p.x - fx, y = p.y - fy, z = p.z - fz;
    float u = Fade(x), v = Fade(y), w = Fade(z);
    auto g = [&](int dx, int dy, int dz) {
        return Gradient3(Hash3(ix + dx, iy + dy, iz + dz), x - static_cast<float>(dx), y - static_cast<float>(dy),
                         z - static_cast<float>(dz));
    };
    float x00 = Mix(g(0, 0, 0), g(1, 0, 0), u), x10 = Mix(g(0, 1, 0), g(1, 1, 0), u);
    float x01 = Mix(g(0, 0, 1), g(1, 0, 1), u), x11 = Mix(g(0, 1, 1), g(1, 1, 1), u);
    return Mix(Mix(x00, x10, v), Mix(x01, x11, v), w);
}

float FractalNoise1D(float x, int octaves, float persistence) {
    if (octaves < 1) octaves = 1;
    if (octaves > 8) octaves = 8;
    float sum = 0, amplitude = 1, norm = 0, frequency = 1;
    for (int i = 0; i < octaves; ++i) {
        // Each octave is shifted so that their lattice points do not line up.
        sum += PerlinNoise1D(x * frequency + 31.7f * static_cast<float>(i)) * amplitude;
        norm += amplitude;
        amplitude *= persistence;
        frequency *= 2;
    }
    return norm > 0 ? sum / norm : 0;
}

}  // namespace engine
