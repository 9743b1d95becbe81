/*
 * Paints a path's layer and its embankment layer into the index and weight maps, one row at a
 * time. TextureRow samples the spline field for distance and coverage, turns distance into one
 * strength per layer, and scales both by coverage and by what the weight map's w leaves free. It
 * then decodes the texel from both maps, paints it and encodes it back. Texels where both
 * strengths are 0 are copied unchanged.
 */
#include "terrain/splines/spline_path_texture.hpp"

#include <algorithm>

#include "engine/gpu/sampler.hpp"
#include "engine/gpu/shader.hpp"
#include "engine/gpu/texture.hpp"
#include "terrain/core/layer_texel.hpp"
#include "terrain/core/noise_kernels.hpp"
#include "terrain/splines/spline_curve_lut.hpp"

namespace rivlo {

using namespace engine;

namespace {

constexpr PropertyId kSplineSdf = PropertyToId("_SplineSDF");
constexpr PropertyId kChannel = PropertyToId("_Channel");
constexpr PropertyId kEmbankmentChannel = PropertyToId("_EmbankmentChannel");
constexpr PropertyId kIndexMap = PropertyToId("_IndexMap");
constexpr PropertyId kWeightMap = PropertyToId("_WeightMap");
constexpr PropertyId kSplatWeight = PropertyToId("_SplatWeight");
constexpr PropertyId kSplatWidth = PropertyToId("_SplatWidth");
constexpr PropertyId kSplatSmoothness = PropertyToId("_SplatSmoothness");
constexpr PropertyId kHeightWidth = PropertyToId("_HeightWidth");
constexpr PropertyId kHeightSmoothness = PropertyToId("_HeightSmoothness");
constexpr PropertyId kTextureWeight = PropertyToId("_SplineTextureWeight");
constexpr PropertyId kNoiseUv = PropertyToId("_NoiseUV");

// A missing map reads as zeros, and coordinates past the right or bottom end take the last texel,
// so a source smaller than the target is still read within bounds.
Vector4 LoadOrZero(const Texture* t, int x, int y) {
    if (!t) return {};
    return t->Load(std::min(x, t->Width() - 1), std::min(y, t->Height() - 1));
}

// 1 up to `width`, falling linearly to 0 at width + smoothness.
float Band(float d, float width, float smoothness) {
    if (d <= width) return 1.0f;
    if (smoothness <= 0.0f) return 0.0f;
    return std::max(0.0f, 1.0f - (d - width) / smoothness);
}

void TextureRow(const PassContext& c, const PassRow& row) {
    const Texture* field = c.Tex(kSplineSdf);
    const Texture* indexMap = c.Tex(kIndexMap);
    const Texture* weightMap = c.Tex(kWeightMap);
    const bool area = c.IsKeywordEnabled("_TREATASAREA");
    const bool embankment = c.IsKeywordEnabled("_EMBANKMENT");
    const Texture* curve = c.IsKeywordEnabled("_SPLINECURVETEXTUREWEIGHT") ? c.Tex(kTextureWeight) : nullptr;
    // Slots arrive as floats; adding 0.5 before truncating rounds a nonnegative one, so 2.9999
    // becomes 3.
    const int channel = static_cast<int>(c.Float(kChannel) + 0.5f);
    const int embankmentChannel = static_cast<int>(c.Float(kEmbankmentChannel) + 0.5f);
    const float splatWeight = std::clamp(c.Float(kSplatWeight), 0.0f, 1.0f);
    const float splatWidth = c.Float(kSplatWidth), splatSmooth = c.Float(kSplatSmoothness);
    const float heightWidth = c.Float(kHeightWidth), heightSmooth = c.Float(kHeightSmoothness);
    const float reach = splatWidth + splatSmooth;
    const NoiseParams noise = ReadNoise(c, "_SPLAT", "_Splat");
    const Vector4 noiseUv = c.Vector(kNoiseUv);
    for (int x = 0; x < row.width; ++x) {
        Vector4 index = LoadOrZero(indexMap, x, row.y), weight = LoadOrZero(weightMap, x, row.y);
        float written = 0, d = 0;
        if (field) {
            const Vector2 uv{row.U(x), row.V()};
            written = std::min(1.0f, SampleChannel(*field, uv, 3));
            d = SampleChannel(*field, uv, 0);
            // Negative distances survive only in area mode; otherwise they are raised to 0.
            if (!area) d = std::max(d, 0.0f);
        }
        // A w of 0.25 leaves 0.75 of the strength, and a w of 1 or more blocks painting here.
        const float free = 1.0f - std::min(weight.w, 1.0f);
        float a = 0, e = 0;
        if (written > 0.0f && free > 0.0f) {
            const Vector2 uv{row.U(x), row.V()};
            const float painted = noise.kind == NoiseKind::None
                                      ? d
                                      : std::max(0.0f, d + EvaluateNoise(noise, {NoiseWorldKm(noiseUv, uv), uv}));
            // With width 1, smoothness 2 and weight 0.8, a painted distance of 2 gives 0.8 · 0.5 =
            // 0.4, before the curve, coverage and w are applied.
            a = splatWeight * Band(painted, splatWidth, splatSmooth);
            if (curve && reach > 0.0f) a *= SampleSplineCurveLut(*curve, painted / reach);
            // The embankment uses the plain distance, so the splat noise does not move it, and it
            // starts only beyond the carved strip.
            if (embankment && d > heightWidth) e = Band(d, heightWidth, heightSmooth);
            a *= written * free;
            e *= written * free;
        }
        // Where the path does nothing the texel passes through as it is.
        if (a > 0.0f || e > 0.0f) {
            LayerTexel t = DecodeLayerTexel(index, weight);
            // The embankment goes first, so the path's own layer is painted over it where the two
            // overlap.
            if (e > 0.0f) t.Paint(embankmentChannel, e);
            if (a > 0.0f) t.Paint(channel, a);
            EncodeLayerTexel(t, index, weight);
        }
        const Vector4 out[2] = {index, weight};
        // Both limits matter: a pass with one target or fewer than four channels gets only what
        // fits.
        for (int k = 0; k < row.targetCount && k < 2; ++k) {
            float* o = row.out[static_cast<std::size_t>(k)] +
                       static_cast<std::size_t>(x) * static_cast<std::size_t>(row.channels[static_cast<std::size_t>(k)]);
            const float* src = &out[k].x;
            for (int ch = 0; ch < row.channels[static_cast<std::size_t>(k)] && ch < 4; ++ch) o[ch] = src[ch];
        }
    }
}

}  // namespace

bool RegisterSplinePathTextureKernel(ShaderLibrary& library) {
    return library.Register(kSplinePathTextureShader, {{"Texture", TextureRow}});
}

}  // namespace rivlo
