#pragma once
// The per-texel noise every terrain kernel shares. A stamp describes a noise (type, space,
// frequency, amplitude, offset, balance, texture, channel) and hands it to its material as
// prefix + "Noise" = (frequency, amplitude, offset, balance), prefix + "Noise2" = (space, 0, 0,
// 0), prefix + "NoiseTexture" (with "_ST"), prefix + "NoiseChannel", and the keyword prefix +
// "NOISE" / "FBM" / "WORLEY" / "WORM" / "WORMFBM" / "NOISETEXTURE" for its type. Kernels read
// that with ReadNoise and evaluate it per texel with EvaluateNoise.
//
// Value: n · amplitude + balance, with n in [-1, 1] from the type at p · frequency + offset
// (offset moves along both axes):
//   Simple   gradient noise on the unit lattice (features about one unit apart);
//   FBM      four octaves of it, each twice the frequency and half the weight, normalised;
//   Worley   1 − 2 · distance to the nearest of one random point per unit cell (clamped);
//   Worm     1 − 2 · |gradient noise|: thin winding ridges where the noise crosses zero;
//   WormFBM  four octaves of worm noise;
//   Texture  2 · channel − 1 of the noise texture at p · scale + offset (its own wrap and filter).
// p is the world position in kilometres for World space, the stamp's uv (0 .. 1 across the
// footprint) for Stamp space. The noise uses integer hashing, polynomials and sqrt only, so it
// is the same on every machine.
#include <string_view>

#include "engine/core/vector.hpp"
#include "engine/gpu/shader.hpp"
#include "engine/gpu/texture.hpp"

namespace rivlo {

enum class NoiseKind { None, Simple, FBM, Worley, Worm, WormFBM, Texture };

struct NoiseParams {
    NoiseKind kind = NoiseKind::None;
    float frequency = 10.0f;                    // cycles per unit of p
    float amplitude = 1.0f;
    float offset = 0.0f;                        // added to p · frequency on both axes
    float balance = 0.0f;                       // added to the value
    bool stampSpace = false;                    // false: world (kilometres); true: stamp uv
    const engine::Texture* texture = nullptr;   // Texture kind only; none gives 0
    engine::Vector4 textureST{1, 1, 0, 0};      // scale x, y, offset x, y
    int channel = 0;                            // 0 .. 3 = R, G, B, A
};

inline constexpr int kNoiseOctaves = 4;

// The noise described on a pass's material by `keywordPrefix` ("_FALLOFF") and
// `propertyPrefix` ("_Falloff"); kind None when no type keyword is on.
NoiseParams ReadNoise(const engine::PassContext& c, std::string_view keywordPrefix, std::string_view propertyPrefix);

// Where a texel is for the noise: its world position in kilometres and its stamp uv.
struct NoisePoint {
    engine::Vector2 worldKm;
    engine::Vector2 stamp;
};
// World kilometres from a pass's "_NoiseUV" = (tile x / size x, tile z / size z, size x /
// 1000, 0) and the texel's position across the tile (0 .. 1).
inline engine::Vector2 NoiseWorldKm(engine::Vector4 noiseUv, engine::Vector2 tileUv) {
    return {(noiseUv.x + tileUv.x) * noiseUv.z, (noiseUv.y + tileUv.y) * noiseUv.z};
}

// 0 for None.
float EvaluateNoise(const NoiseParams& n, NoisePoint at);
// The row form: out[i] = EvaluateNoise(n, at_i) to the bit for `count` points whose noise-space
// position (the stamp uv for stamp space, the world kilometres otherwise) is (x[i], y[i]).
// Simple, FBM, Worm and WormFBM run several texels at a time.
void EvaluateNoiseRow(const NoiseParams& n, const float* x, const float* y, int count, float* out);

// The raw noises on their lattice, in [-1, 1].
float GradientNoise(engine::Vector2 p, std::uint32_t seed = 0);
float WorleyNoise(engine::Vector2 p, std::uint32_t seed = 0);

}  // namespace rivlo
