/*
 * Turns a spline's distance field into occlusion and merges it with the mask already there.
 * RegisterSdfToMaskKernel ties MaskRow to the shader's "Mask" pass; MaskRow reads the material
 * settings once per row, then samples the field per texel and shapes the first four channels by
 * their own width and smoothness. A result never falls below the old mask, so passes can be
 * chained with one's output as the next one's source.
 */
#include "terrain/splines/spline_sdf_to_mask.hpp"

#include <algorithm>

#include "engine/gpu/sampler.hpp"
#include "engine/gpu/shader.hpp"
#include "engine/gpu/texture.hpp"
#include "terrain/splines/spline_curve_lut.hpp"

namespace rivlo {

using namespace engine;

namespace {

constexpr PropertyId kSplineSdf = PropertyToId("_SplineSDF");
constexpr PropertyId kTreeWeight = PropertyToId("_SplineTreeWeight");
constexpr PropertyId kDetailWeight = PropertyToId("_SplineDetailWeight");
constexpr PropertyId kCellRadius = PropertyToId("_CellRadius");
constexpr PropertyId kWidths[4] = {PropertyToId("_HeightWidth"), PropertyToId("_SplatWidth"),
                                   PropertyToId("_TreeWidth"), PropertyToId("_DetailWidth")};
constexpr PropertyId kSmoothness[4] = {PropertyToId("_HeightSmoothness"), PropertyToId("_SplatSmoothness"),
                                       PropertyToId("_TreeSmoothness"), PropertyToId("_DetailSmoothness")};

void MaskRow(const PassContext& c, const PassRow& row) {
    const Texture* src = c.MainTex();
    const Texture* field = c.Tex(kSplineSdf);
    const bool area = c.IsKeywordEnabled("_TREATASAREA");
    const int channels = row.channels[0];
    // Trees (B) and details (A) may shape their fade by a curve across width + smoothness.
    const Texture* curves[4] = {nullptr, nullptr,
                                c.IsKeywordEnabled("_SPLINECURVETREEWEIGHT") ? c.Tex(kTreeWeight) : nullptr,
                                c.IsKeywordEnabled("_SPLINECURVEDETAILWEIGHT") ? c.Tex(kDetailWeight) : nullptr};
    // Every point of a mask cell lies within this many metres of its centre.
    const float cellRadius = std::max(0.0f, c.Float(kCellRadius));
    float width[4], smooth[4];
    for (int k = 0; k < 4; ++k) {
        width[k] = c.Float(kWidths[k]);
        smooth[k] = c.Float(kSmoothness[k]);
    }
    for (int x = 0; x < row.width; ++x) {
        float* o = row.out[0] + static_cast<std::ptrdiff_t>(x) * channels;
        // Without a field `written` stays 0, which sends every channel down the copy branch below.
        float written = 0, d = 0;
        if (field) {
            const Vector2 uv{row.U(x), row.V()};
            written = SampleChannel(*field, uv, 3);
            d = SampleChannel(*field, uv, 0);
            // The clamp must come before the cell radius is taken off: a path's R of −3 counts as
            // 0 and then becomes −cellRadius.
            if (!area) d = std::max(d, 0.0f);
            d -= cellRadius;
        }
        for (int k = 0; k < channels; ++k) {
            const float old = src ? src->LoadChannel(x, row.y, k) : 0.0f;
            // k >= 4 is tested first because the width, smoothness and curve arrays hold four
            // entries.
            if (k >= 4 || width[k] < 0.0f || written <= 0.0f) {
                o[k] = old;
                continue;
            }
            float occ = d <= width[k] ? 1.0f : 0.0f;
            // Width 2, smoothness 4 and d 4 give 1 − (4 − 2) / 4 = 0.5; smoothness 0 leaves a hard
            // edge and avoids the division.
            if (d > width[k] && smooth[k] > 0.0f) occ = std::max(0.0f, 1.0f - (d - width[k]) / smooth[k]);
            const float reach = width[k] + smooth[k];
            // d may be negative here, so it is clamped to start the curve at 0; a reach of 0 skips
            // the curve rather than divide by it.
            if (curves[k] && reach > 0.0f) occ *= SampleSplineCurveLut(*curves[k], std::max(d, 0.0f) / reach);
            o[k] = std::max(old, occ * std::min(written, 1.0f));
        }
    }
}

}  // namespace

bool RegisterSdfToMaskKernel(ShaderLibrary& library) {
    return library.Register(kSdfToMaskShader, {{"Mask", MaskRow}});
}

}  // namespace rivlo
