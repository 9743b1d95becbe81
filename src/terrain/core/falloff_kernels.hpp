#pragma once
// The per-texel falloff every stamp kernel shares: how strongly a stamp acts at a texel, 0 .. 1,
// from the falloff properties and keywords a stamp's falloff filter sets on its material.
//
// p is the texel's stamp uv (0 .. 1 across the footprint, 0.5 at the centre).
//   Global (no falloff keyword)      f = 1
//   Box    ("_USEFALLOFF")           d = max(|2p.x − 1|, |2p.y − 1|)
//   Range  ("_USEFALLOFFRANGE")      d = |2p − 1| (radial)
//     then t = saturate((d + noise − r0) / (r1 − r0)) with "_Falloff" = (r0, r1), the easing
//     keyword ("_FALLOFFSMOOTHSTEP", "_FALLOFFEASEIN", "_FALLOFFEASEOUT", "_FALLOFFEASEINOUT")
//     applied to t, f = 1 − t; f = 0 outside the footprint (d > 1). The falloff noise
//     ("_FALLOFF" + noise keyword, "_FalloffNoise" …) offsets d by its value.
//   Texture ("_USEFALLOFFTEXTURE")   v = channel "_FalloffTextureChannel" of "_FalloffTexture"
//     at p turned by "_FalloffTextureRotScale".x degrees and scaled by its .y about the centre,
//     remapped as v · params.x + params.y with "_FalloffTextureParams"; with
//     "_CLAMPFALLOFFTEXTURE" v = 0 outside [0, 1]², else the texture's wrap mode decides. Then the
//     range step above with d = 1 − v. A painted mask passes the empty band (1, 1): f = v.
//     No texture: f = 0.
// Then, each when its keyword is on:
//   spline area ("_USEFALLOFFSPLINEAREA"): "_FalloffTexture" is the area's signed distance
//     field for the tile (metres, negative inside), read at the tile uv;
//     f ·= saturate(−s / "_FalloffAreaRange" · (1 + "_FalloffAreaBoost")); no field: f = 0.
//   paint area ("_USEFALLOFFPAINTAREA"): the world position through "_PaintAreaMatrix" (the area's
//     world-to-local matrix) gives its uv = local xz + 0.5; f ·= the R16 mask
//     "_PaintAreaFalloffTexture" there. Outside the area the factor is 0 with "_PaintAreaClamp"
//     1, else 1.
#include "engine/core/matrix4x4.hpp"
#include "engine/core/vector.hpp"
#include "engine/gpu/shader.hpp"
#include "terrain/core/noise_kernels.hpp"

namespace rivlo {

enum class FalloffShape { Global, Box, Range, Texture };
enum class FalloffEasing { Linear, Smoothstep, EaseIn, EaseOut, EaseInOut };

struct FalloffParams {
    FalloffShape shape = FalloffShape::Global;
    engine::Vector2 range{0.8f, 1.0f};              // "_Falloff".xy
    FalloffEasing easing = FalloffEasing::Linear;
    NoiseParams noise;                               // moves the edge
    // Texture
    const engine::Texture* texture = nullptr;
    int textureChannel = 0;
    engine::Vector2 textureParams{1.0f, 0.0f};       // value scale, value offset
    float textureRotation = 0.0f;                    // degrees
    float textureScale = 1.0f;
    bool clampTexture = false;
    // Spline area
    bool splineArea = false;
    const engine::Texture* areaField = nullptr;
    float areaRange = 0.0f;                          // metres
    float areaBoost = 0.0f;
    // Paint area
    bool paintArea = false;
    const engine::Texture* paintMask = nullptr;
    engine::Matrix4x4 paintAreaMatrix;               // world to the area's local space
    bool paintAreaClamp = true;
};

// The falloff set on a pass's material (keywords and properties as the falloff filter sets them).
FalloffParams ReadFalloff(const engine::PassContext& c);

// Where a texel is for the falloff.
struct FalloffPoint {
    engine::Vector2 stamp;    // stamp uv
    engine::Vector2 tileUv;   // 0 .. 1 across the tile (cell-centred maps: the texel centre)
    engine::Vector2 worldXZ;  // world x, z in metres
    engine::Vector2 worldKm;  // for world-space noise (NoiseWorldKm)
};

float EvaluateFalloff(const FalloffParams& f, const FalloffPoint& at);
// The same given the falloff noise's value at the point (EvaluateNoise(f.noise, ...), 0 without
// one), so that a row kernel can evaluate the noise a row at a time (EvaluateNoiseRow).
float EvaluateFalloff(const FalloffParams& f, const FalloffPoint& at, float noise);

// Easing of t in 0 .. 1.
float Ease(FalloffEasing e, float t);

}  // namespace rivlo
