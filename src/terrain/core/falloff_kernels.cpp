/*
 * Turns a material's falloff keywords and properties into a FalloffParams, then multiplies a
 * shape, a spline area and a paint area into one factor per texel. ReadFalloff has to run first,
 * because the evaluation sees nothing of the material, only that struct and the textures it points
 * to. The shorter EvaluateFalloff works out the noise and hands it to the longer one, which holds
 * all the falloff math. There Band turns a distance into a factor through Ease, and TextureValue
 * supplies the texture shape's value.
 */
#include "terrain/core/falloff_kernels.hpp"

#include <algorithm>
#include <cmath>

#include "engine/gpu/sampler.hpp"

namespace rivlo {

using namespace engine;

namespace {

constexpr PropertyId kFalloff = PropertyToId("_Falloff");
constexpr PropertyId kFalloffTexture = PropertyToId("_FalloffTexture");
constexpr PropertyId kFalloffTextureChannel = PropertyToId("_FalloffTextureChannel");
constexpr PropertyId kFalloffTextureParams = PropertyToId("_FalloffTextureParams");
constexpr PropertyId kFalloffTextureRotScale = PropertyToId("_FalloffTextureRotScale");
constexpr PropertyId kFalloffAreaRange = PropertyToId("_FalloffAreaRange");
constexpr PropertyId kFalloffAreaBoost = PropertyToId("_FalloffAreaBoost");
constexpr PropertyId kPaintAreaMatrix = PropertyToId("_PaintAreaMatrix");
constexpr PropertyId kPaintAreaFalloffTexture = PropertyToId("_PaintAreaFalloffTexture");
constexpr PropertyId kPaintAreaClamp = PropertyToId("_PaintAreaClamp");

// The comparisons are arranged so that a NaN fails the first one and comes out as 0.
float Saturate(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// 1 − eased band position of d (0 centre, 1 edge of the footprint), moved by the noise first.
float Band(const FalloffParams& f, float d, float noise) {
    const float r0 = f.range.x, r1 = f.range.y;
    const float width = r1 - r0;
    const float moved = d + noise;
    // With the range (0.8, 1.0), d = 0.9 and no noise, t is 0.5 and a linear easing returns 0.5. A
    // range of zero or negative width would divide badly, so it becomes a hard step: 1 below r0
    // and 0 from r0 on.
    const float t = width > 0.0f ? Saturate((moved - r0) / width) : (moved >= r0 ? 1.0f : 0.0f);
    return 1.0f - Ease(f.easing, t);
}

float TextureValue(const FalloffParams& f, Vector2 p) {
    if (!f.texture) return 0.0f;
    // Turned and scaled about the centre of the footprint.
    const float a = f.textureRotation * 0.017453292f;
    const float c = std::cos(a), s = std::sin(a);
    const float x = p.x - 0.5f, y = p.y - 0.5f;
    // Dividing by the scale makes a larger number enlarge the picture: at scale 2 and no rotation,
    // p.x = 1 reads q.x = 0.75. A scale of 0 counts as 1 to avoid the division by zero.
    const float scale = f.textureScale != 0.0f ? f.textureScale : 1.0f;
    const Vector2 q{(c * x - s * y) / scale + 0.5f, (s * x + c * y) / scale + 0.5f};
    // This leaves before the remap, so the value offset in textureParams.y is not added outside
    // the texture.
    if (f.clampTexture && (q.x < 0.0f || q.x > 1.0f || q.y < 0.0f || q.y > 1.0f)) return 0.0f;
    return SampleChannel(*f.texture, q, f.textureChannel) * f.textureParams.x + f.textureParams.y;
}

}  // namespace

// Each curve maps 0 to 0 and 1 to 1, which keeps the two ends of a band at full and no strength
// whichever easing is chosen. The halves of EaseInOut meet at 0.5. A new curve has to keep these
// end points.
float Ease(FalloffEasing e, float t) {
    switch (e) {
        case FalloffEasing::Linear: return t;
        case FalloffEasing::Smoothstep: return t * t * (3.0f - 2.0f * t);
        case FalloffEasing::EaseIn: return t * t;
        case FalloffEasing::EaseOut: return 1.0f - (1.0f - t) * (1.0f - t);
        case FalloffEasing::EaseInOut: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    }
    return t;
}

FalloffParams ReadFalloff(const PassContext& c) {
    FalloffParams f;
    // The order settles which shape wins when several keywords are on: texture, then range, then
    // box. With none of them the shape stays Global.
    if (c.IsKeywordEnabled("_USEFALLOFFTEXTURE")) f.shape = FalloffShape::Texture;
    else if (c.IsKeywordEnabled("_USEFALLOFFRANGE")) f.shape = FalloffShape::Range;
    else if (c.IsKeywordEnabled("_USEFALLOFF")) f.shape = FalloffShape::Box;
    const Vector4 range = c.Vector(kFalloff);
    f.range = {range.x, range.y};
    if (c.IsKeywordEnabled("_FALLOFFSMOOTHSTEP")) f.easing = FalloffEasing::Smoothstep;
    else if (c.IsKeywordEnabled("_FALLOFFEASEIN")) f.easing = FalloffEasing::EaseIn;
    else if (c.IsKeywordEnabled("_FALLOFFEASEOUT")) f.easing = FalloffEasing::EaseOut;
    else if (c.IsKeywordEnabled("_FALLOFFEASEINOUT")) f.easing = FalloffEasing::EaseInOut;
    f.noise = ReadNoise(c, "_FALLOFF", "_Falloff");
    if (f.shape == FalloffShape::Texture) {
        f.texture = c.Tex(kFalloffTexture);
        // The property is a float, so it is truncated and then held to the four channels a texel
        // can have.
        f.textureChannel = std::clamp(static_cast<int>(c.Float(kFalloffTextureChannel)), 0, 3);
        const Vector4 params = c.Vector(kFalloffTextureParams);
        f.textureParams = {params.x, params.y};
        const Vector4 rs = c.Vector(kFalloffTextureRotScale);
        f.textureRotation = rs.x;
        f.textureScale = rs.y;
        f.clampTexture = c.IsKeywordEnabled("_CLAMPFALLOFFTEXTURE");
    }
    if ((f.splineArea = c.IsKeywordEnabled("_USEFALLOFFSPLINEAREA"))) {
        // The distance field comes from the same property as the texture shape's picture, so with
        // both keywords on the two pointers name one texture.
        f.areaField = c.Tex(kFalloffTexture);
        f.areaRange = c.Float(kFalloffAreaRange);
        f.areaBoost = c.Float(kFalloffAreaBoost);
    }
    if ((f.paintArea = c.IsKeywordEnabled("_USEFALLOFFPAINTAREA"))) {
        f.paintMask = c.Tex(kPaintAreaFalloffTexture);
        f.paintAreaMatrix = c.Matrix(kPaintAreaMatrix);
        f.paintAreaClamp = c.Float(kPaintAreaClamp) >= 0.5f;
    }
    return f;
}

float EvaluateFalloff(const FalloffParams& f, const FalloffPoint& at) {
    // The Global shape never looks at the noise, so its evaluation is skipped there.
    const bool noisy = f.shape != FalloffShape::Global && f.noise.kind != NoiseKind::None;
    return EvaluateFalloff(f, at, noisy ? EvaluateNoise(f.noise, {at.worldKm, at.stamp}) : 0.0f);
}

float EvaluateFalloff(const FalloffParams& f, const FalloffPoint& at, float noise) {
    const Vector2 p = at.stamp;
    float v = 1.0f;
    if (f.shape != FalloffShape::Global) {
        // Distance from the centre along each axis, 0 in the middle and 1 at the edge: p.x = 0.9
        // gives 0.8. At the corner (1, 1) the box distance is 1, still in the footprint, while the
        // radial one is about 1.41 and gives 0.
        const float ex = std::fabs(2.0f * p.x - 1.0f), ey = std::fabs(2.0f * p.y - 1.0f);
        if (f.shape == FalloffShape::Texture) {
            // A painted mask passes an empty band (1, 1): its value is the falloff itself.
            const float t = TextureValue(f, p);
            // Band expects 0 at full strength, so the value is inverted: t = 0.1 with the range
            // (0.8, 1.0) gives d = 0.9 and, without noise, a linear result of 0.5. An empty band
            // uses neither noise nor easing.
            v = f.range.y > f.range.x ? Band(f, 1.0f - t, noise) : Saturate(t);
        } else {
            const float d = f.shape == FalloffShape::Range ? std::sqrt(ex * ex + ey * ey) : std::max(ex, ey);
            // The footprint test uses d before the noise, so noise can reshape the edge inside but
            // never bring strength back outside. RowMissesFootprint relies on this.
            v = d > 1.0f ? 0.0f : Band(f, d, noise);
        }
    }
    if (f.splineArea) {
        if (!f.areaField) return 0.0f;
        const float s = SampleChannel(*f.areaField, at.tileUv, 0);
        // Strength grows with depth inside the area: s = −5 with a range of 10 gives 0.5, and a
        // boost of 1 doubles that to 1. Without a positive range it is a hard step at the outline.
        const float inside = f.areaRange > 0.0f ? -s / f.areaRange : (s < 0.0f ? 1.0f : 0.0f);
        v *= Saturate(inside * (1.0f + f.areaBoost));
    }
    if (f.paintArea) {
        // The point is transformed with a height of 0, as only local x and z are used. The area
        // spans −0.5 to 0.5 on both, and a missing mask inside it leaves v unchanged.
        const Vector3 local = f.paintAreaMatrix.MultiplyPoint3x4({at.worldXZ.x, 0.0f, at.worldXZ.y});
        const Vector2 uv{local.x + 0.5f, local.z + 0.5f};
        const bool outside = uv.x < 0.0f || uv.x > 1.0f || uv.y < 0.0f || uv.y > 1.0f;
        if (outside) v *= f.paintAreaClamp ? 0.0f : 1.0f;
        else v *= f.paintMask ? Saturate(SampleChannel(*f.paintMask, uv, 0)) : 1.0f;
    }
    return v;
}

}  // namespace rivlo
