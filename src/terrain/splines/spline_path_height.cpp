/*
 * Carves spline heights into a height map one row at a time. HeightRow reads the properties and
 * keywords once per row, then for each texel samples the field, turns its distance into a weight,
 * derives a target from the field's own height and mixes that with the old height. Texels that no
 * spline wrote, or that lie beyond the embankment, keep their height.
 */
#include "terrain/splines/spline_path_height.hpp"

#include <algorithm>
#include <cmath>

#include "engine/gpu/sampler.hpp"
#include "engine/gpu/shader.hpp"
#include "engine/gpu/texture.hpp"
#include "terrain/core/falloff_kernels.hpp"
#include "terrain/core/noise_kernels.hpp"
#include "terrain/splines/spline_curve_lut.hpp"

namespace rivlo {

using namespace engine;

namespace {

constexpr PropertyId kSplineSdf = PropertyToId("_SplineSDF");
constexpr PropertyId kTerrainHeight = PropertyToId("_TerrainHeight");
constexpr PropertyId kRealHeight = PropertyToId("_RealHeight");
constexpr PropertyId kWidth = PropertyToId("_Width");
constexpr PropertyId kSmoothness = PropertyToId("_Smoothness");
constexpr PropertyId kTrench = PropertyToId("_Trench");
constexpr PropertyId kTrenchCurve = PropertyToId("_TrenchCurve");
constexpr PropertyId kBlend = PropertyToId("_Blend");
constexpr PropertyId kCombineMode = PropertyToId("_CombineMode");
constexpr PropertyId kNoiseUv = PropertyToId("_NoiseUV");

// Keywords are tested in this order and the first enabled one wins; with none, the embankment
// falls linearly.
FalloffEasing EmbankmentEasing(const PassContext& c) {
    if (c.IsKeywordEnabled("_FALLOFFSMOOTHSTEP")) return FalloffEasing::Smoothstep;
    if (c.IsKeywordEnabled("_FALLOFFEASEIN")) return FalloffEasing::EaseIn;
    if (c.IsKeywordEnabled("_FALLOFFEASEOUT")) return FalloffEasing::EaseOut;
    if (c.IsKeywordEnabled("_FALLOFFEASEINOUT")) return FalloffEasing::EaseInOut;
    return FalloffEasing::Linear;
}

void HeightRow(const PassContext& c, const PassRow& row) {
    const Texture* src = c.MainTex();
    const Texture* field = c.Tex(kSplineSdf);
    float* out = row.out[0];
    const int channels = row.channels[0];
    const float realHeight = c.Float(kRealHeight) > 0.0f ? c.Float(kRealHeight) : 1.0f;
    const float width = c.Float(kWidth), smooth = c.Float(kSmoothness);
    const float terrainY = c.Float(kTerrainHeight), trench = c.Float(kTrench), blend = c.Float(kBlend);
    const int mode = c.Int(kCombineMode);
    const FalloffEasing easing = EmbankmentEasing(c);
    const Texture* trenchCurve = c.IsKeywordEnabled("_SPLINECURVETRENCHWEIGHT") ? c.Tex(kTrenchCurve) : nullptr;
    const NoiseParams heightNoise = ReadNoise(c, "_HEIGHT", "_Height");
    const NoiseParams bankNoise = ReadNoise(c, "_FALLOFF", "_Falloff");
    const bool noisy = heightNoise.kind != NoiseKind::None || bankNoise.kind != NoiseKind::None;
    const Vector4 noiseUv = c.Vector(kNoiseUv);
    // The last texel sits exactly on u = 1: in a row of 513, texel 256 gives 256 / 512 = 0.5. The
    // max keeps a one-texel row from dividing by zero.
    const float denomX = static_cast<float>(std::max(1, row.width - 1));
    const float v = static_cast<float>(row.y) / static_cast<float>(std::max(1, row.height - 1));
    for (int x = 0; x < row.width; ++x) {
        const float h = src ? src->LoadChannel(x, row.y, 0) : 0.0f;
        float result = h;
        if (field) {
            const Vector2 uv{static_cast<float>(x) / denomX, v};
            const float written = SampleChannel(*field, uv, 3);
            float d = SampleChannel(*field, uv, 0);
            float bump = 0.0f;
            // Noise is evaluated only where a spline wrote and within the embankment's reach plus
            // the noise's amplitude and balance; farther texels keep a bump of 0 and their own
            // distance.
            if (noisy && written > 0.0f && d < width + smooth + std::fabs(bankNoise.amplitude) + std::fabs(bankNoise.balance)) {
                const NoisePoint at{NoiseWorldKm(noiseUv, uv), uv};
                bump = EvaluateNoise(heightNoise, at);
                // The embankment's edge moves by the noise; the flat strip stays as it is.
                if (d > width) d = std::max(width, d + EvaluateNoise(bankNoise, at));
            }
            float weight = 0.0f;
            if (written > 0.0f) {
                // With width 1, smoothness 2 and linear easing, d = 2 gives 1 − 0.5 = 0.5. A
                // smoothness of 0 skips the division and leaves a hard edge at the width.
                if (d <= width) weight = 1.0f;
                else if (smooth > 0.0f && d < width + smooth) weight = 1.0f - Ease(easing, (d - width) / smooth);
                // Partly written texels carve only in proportion, so the rim of the written region
                // fades out.
                weight *= std::min(1.0f, written);
            }
            if (weight > 0.0f) {
                // The spline's height at the nearest point; at the fading edge of the written
                // region G is scaled by A, so divide it out.
                const float y = SampleChannel(*field, uv, 1) / std::max(written, 1e-6f);
                const float profile =
                    trenchCurve && width > 0.0f ? SampleSplineCurveLut(*trenchCurve, std::max(d, 0.0f) / width) : 1.0f;
                // World metres become stored height: a spline at 120, a terrain height of 100, a
                // real height of 200 and a trench of 2 at profile 1 give 0.1 − 0.01 = 0.09.
                const float target = (y + bump - terrainY) / realHeight - trench * profile / realHeight;
                switch (mode) {
                    case 0: result = h + (target - h) * weight; break;
                    // The outer max lets the path raise ground but not lower it: h = 0.2 with a
                    // target of 0.1 stays 0.2.
                    case 1: result = std::max(h, h + (target - h) * weight * blend); break;
                    case 2: result = std::min(h, h + (target - h) * weight * blend); break;
                    default: result = h + (target - h) * weight * blend; break;
                }
            }
        }
        out[x * channels] = result;
    }
}

}  // namespace

bool RegisterSplinePathKernels(ShaderLibrary& library) {
    return library.Register(kSplinePathHeightShader, {{"Height", HeightRow}});
}

}  // namespace rivlo
