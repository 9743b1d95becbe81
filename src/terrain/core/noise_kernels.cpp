/*
 * Turns a noise description on a material into one value per texel. ReadNoise decodes the keywords
 * and properties into NoiseParams, and EvaluateNoise moves the point into noise space, picks the
 * generator for the kind, then applies amplitude and balance. The gradient-based kinds share
 * GradientNoise, which like WorleyNoise takes its randomness from Hash, so nothing is stored
 * between calls and equal inputs give equal values. The row form promises the same bits, so a
 * change to the arithmetic or its order here has to be carried over there.
 */
#include "terrain/core/noise_kernels.hpp"

#include <algorithm>
#include <cmath>

#include "engine/gpu/sampler.hpp"
#include "terrain/core/kernel_names.hpp"

namespace rivlo {

using namespace engine;

namespace {

// Unsigned arithmetic lets negative coordinates wrap instead of overflowing. The + 1 on the seed
// keeps cell (0, 0) with seed 0 from starting at h = 0, a value that the shifts and multiplies
// below would leave at 0.
std::uint32_t Hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^ static_cast<std::uint32_t>(y) * 0xd8163841u ^
                      (seed + 1u) * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// floor() of lattice coordinates; far-off values saturate instead of overflowing.
int Floor(float p) {
    const float limit = 1.0e9f;
    // Clamping comes before the cast because converting an out-of-range float to int is undefined.
    // The limit also leaves room for the ix + 1 and ix + dx neighbours that callers compute.
    p = p < -limit ? -limit : (p > limit ? limit : p);
    const int i = static_cast<int>(p);
    // The cast truncates towards zero, so negative fractions need a step down: -1.25 gives i = -1,
    // which is greater than p, and the result is -2. A whole -2.0 stays -2.
    return static_cast<float>(i) > p ? i - 1 : i;
}

// Runs from 0 at t = 0 through 0.5 at t = 0.5 to 1 at t = 1, with zero slope and curvature at both
// ends, so neighbouring cells join without creases.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// Eight unit gradients: the axes and the diagonals.
constexpr float kDiag = 0.70710678f;
constexpr float kGradX[8] = {1, -1, 0, 0, kDiag, -kDiag, kDiag, -kDiag};
constexpr float kGradY[8] = {0, 0, 1, -1, kDiag, kDiag, -kDiag, -kDiag};

float Dot(int ix, int iy, float dx, float dy, std::uint32_t seed) {
    const std::uint32_t g = Hash(ix, iy, seed) & 7u;
    return kGradX[g] * dx + kGradY[g] * dy;
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Octave k is offset so that the octaves do not line up at the origin.
float Fractal(Vector2 p, std::uint32_t seed, float (*octave)(Vector2, std::uint32_t)) {
    float sum = 0.0f, weight = 1.0f, total = 0.0f, scale = 1.0f;
    for (int k = 0; k < kNoiseOctaves; ++k) {
        const float shift = 17.31f * static_cast<float>(k);
        sum += weight * octave({p.x * scale + shift, p.y * scale - shift}, seed + static_cast<std::uint32_t>(k));
        total += weight;
        weight *= 0.5f;
        scale *= 2.0f;
    }
    // The weights 1, 0.5, 0.25 and 0.125 add up to 1.875; dividing by that sum keeps the result in
    // the range of a single octave.
    return sum / total;
}

float Worm(Vector2 p, std::uint32_t seed) { return 1.0f - 2.0f * std::fabs(GradientNoise(p, seed)); }

NoiseKind KindFromKeywords(const PassContext& c, std::string_view prefix) {
    // "WORMFBM" before "WORM" and "FBM" is not a prefix of another: test each suffix exactly.
    struct Entry { std::string_view suffix; NoiseKind kind; };
    constexpr Entry kinds[] = {{"NOISE", NoiseKind::Simple}, {"FBM", NoiseKind::FBM}, {"WORLEY", NoiseKind::Worley},
                               {"WORM", NoiseKind::Worm}, {"WORMFBM", NoiseKind::WormFBM}, {"NOISETEXTURE", NoiseKind::Texture}};
    // If several type keywords are on, the first in table order wins.
    for (const Entry& e : kinds)
        if (PrefixedKeyword(c, prefix, e.suffix)) return e.kind;
    return NoiseKind::None;
}

}  // namespace

float GradientNoise(Vector2 p, std::uint32_t seed) {
    const int ix = Floor(p.x), iy = Floor(p.y);
    const float fx = p.x - static_cast<float>(ix), fy = p.y - static_cast<float>(iy);
    const float u = Fade(fx), v = Fade(fy);
    // Subtracting 1 from fx or fy gives the offset from the far corner to the point, as Dot
    // expects for the corner it hashes.
    const float low = Lerp(Dot(ix, iy, fx, fy, seed), Dot(ix + 1, iy, fx - 1.0f, fy, seed), u);
    const float high = Lerp(Dot(ix, iy + 1, fx, fy - 1.0f, seed), Dot(ix + 1, iy + 1, fx - 1.0f, fy - 1.0f, seed), u);
    // Gradient noise with unit gradients stays within ±1/√2; stretch it to ±1.
    return std::clamp(1.41421356f * Lerp(low, high, v), -1.0f, 1.0f);
}

float WorleyNoise(Vector2 p, std::uint32_t seed) {
    const int ix = Floor(p.x), iy = Floor(p.y);
    float best = 4.0f;
    // Nine cells are enough: a point outside this block is at least 1 away, and distances are cut
    // off at 1 below.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const std::uint32_t h = Hash(ix + dx, iy + dy, seed);
            // One hash places the cell's point: the low 16 bits give x and the high 16 bits y,
            // each in [0, 1) of the cell.
            const float px = static_cast<float>(ix + dx) + static_cast<float>(h & 0xffffu) * (1.0f / 65536.0f);
            const float py = static_cast<float>(iy + dy) + static_cast<float>(h >> 16) * (1.0f / 65536.0f);
            const float ex = px - p.x, ey = py - p.y;
            best = std::min(best, ex * ex + ey * ey);
        }
    return 1.0f - 2.0f * std::min(std::sqrt(best), 1.0f);
}

NoiseParams ReadNoise(const PassContext& c, std::string_view keywordPrefix, std::string_view propertyPrefix) {
    NoiseParams n;
    n.kind = KindFromKeywords(c, keywordPrefix);
    if (n.kind == NoiseKind::None) return n;
    const Vector4 params = c.Vector(PrefixedId(propertyPrefix, "Noise"));
    n.frequency = params.x;
    n.amplitude = params.y;
    n.offset = params.z;
    n.balance = params.w;
    // The flag travels as a float, so it is read against a midpoint rather than compared with 1.
    n.stampSpace = c.Vector(PrefixedId(propertyPrefix, "Noise2")).x >= 0.5f;
    if (n.kind == NoiseKind::Texture) {
        n.texture = c.Tex(PrefixedId(propertyPrefix, "NoiseTexture"));
        // An unset scale/offset reads (1, 1, 0, 0).
        const PropertyId st = PrefixedId(propertyPrefix, "NoiseTexture_ST");
        const Vector4 v = c.Vector(st);
        n.textureST = v == Vector4{} ? Vector4{1, 1, 0, 0} : v;
        n.channel = std::clamp(static_cast<int>(c.Float(PrefixedId(propertyPrefix, "NoiseChannel"))), 0, 3);
    }
    return n;
}

float EvaluateNoise(const NoiseParams& n, NoisePoint at) {
    const Vector2 base = n.stampSpace ? at.stamp : at.worldKm;
    const Vector2 p{base.x * n.frequency + n.offset, base.y * n.frequency + n.offset};
    float v = 0.0f;
    switch (n.kind) {
        case NoiseKind::None: return 0.0f;
        case NoiseKind::Simple: v = GradientNoise(p); break;
        case NoiseKind::FBM: v = Fractal(p, 0, GradientNoise); break;
        case NoiseKind::Worley: v = WorleyNoise(p); break;
        case NoiseKind::Worm: v = Worm(p, 0); break;
        case NoiseKind::WormFBM: v = Fractal(p, 0, Worm); break;
        case NoiseKind::Texture:
            // Without a texture the result is a flat 0; balance is not added, just as for None.
            if (!n.texture) return 0.0f;
            v = 2.0f * SampleChannel(*n.texture, {p.x * n.textureST.x + n.textureST.z, p.y * n.textureST.y + n.textureST.w}, n.channel) - 1.0f;
            break;
    }
    return v * n.amplitude + n.balance;
}

}  // namespace rivlo
