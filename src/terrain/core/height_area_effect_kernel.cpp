/*
 * Computes one row of new heights from the row already composed, with the effect picked by
 * keyword. The source heights are loaded first, the chosen branch fills a result row, and the
 * falloff then blends that result over the source. Effects work in metres and are divided by the
 * tile's real height again before they are stored. Rows come from the shared scratch storage, and
 * registration ties the row function to the shader name that the stamp's material uses.
 */
#include "terrain/core/height_area_effect_kernel.hpp"

#include <algorithm>
#include <cmath>

#include "terrain/core/combine_mode.hpp"
#include "terrain/core/height_pass_rows.hpp"
#include "terrain/core/height_stamp_kernel.hpp"
#include "terrain/core/kernel_scratch.hpp"
#include "terrain/core/noise_kernels.hpp"

namespace rivlo {

using namespace engine;

namespace {

constexpr PropertyId kTransform = PropertyToId("_Transform");
constexpr PropertyId kRealSize = PropertyToId("_RealSize");
constexpr PropertyId kNoiseUV = PropertyToId("_NoiseUV");
constexpr PropertyId kTerraceSize = PropertyToId("_TerraceSize");
constexpr PropertyId kTerraceStrength = PropertyToId("_TerraceStrength");
constexpr PropertyId kBeachDistance = PropertyToId("_BeachDistance");
constexpr PropertyId kBeachPower = PropertyToId("_BeachPower");
constexpr PropertyId kWorldPosY = PropertyToId("_WorldPosY");
constexpr PropertyId kTileWorldY = PropertyToId("_TileWorldY");
constexpr PropertyId kRemapCurve = PropertyToId("_RemapCurve");
constexpr PropertyId kCombineMode = PropertyToId("_CombineMode");
constexpr PropertyId kCombineBlend = PropertyToId("_CombineBlend");

// Scratch slots of this kernel. They must stay clear of slots 12 to 15, which FalloffRow uses for
// its noise while these rows are still in use.
enum Row { kHeights, kResult, kStampX, kStampY, kFalloff };

void AreaEffectRow(const PassContext& c, const PassRow& row) {
    const int w = row.width;
    const auto n = static_cast<std::size_t>(w);
    float* out = row.out[0];
    const int channels = row.channels[0];
    float* h = ScratchRow(kHeights, n);
    LoadSourceHeights(c, row, h);
    // Kept above zero because the branches below divide by it.
    const float realHeight = std::max(c.Vector(kRealSize).y, 1e-6f);
    const HeightRow geometry = HeightRowOf(row);
    const UvRow stamp = StampRow(c.Matrix(kTransform), geometry.uv);
    float* px = ScratchRow(kStampX, n);
    float* py = ScratchRow(kStampY, n);
    for (int x = 0; x < w; ++x) {
        const Vector2 p = stamp.At(x);
        px[x] = p.x;
        py[x] = p.y;
    }
    const Vector4 noiseUv = c.Vector(kNoiseUV);
    float* r = ScratchRow(kResult, n);
    if (c.IsKeywordEnabled("_TERRACE")) {
        const float size = c.Float(kTerraceSize), strength = c.Float(kTerraceStrength);
        for (int x = 0; x < w; ++x) {
            const float hw = h[x] * realHeight;
            // With size 5 and strength 0.5, a height of 12.3 m has its step at 10 m and ends at
            // 11.15 m. A size of zero or less makes the step equal to the height, so nothing
            // moves.
            const float step = size > 0.0f ? std::floor(hw / size) * size : hw;
            r[x] = (hw + (step - hw) * strength) / realHeight;
        }
    } else if (c.IsKeywordEnabled("_BEACH")) {
        const float level = c.Float(kWorldPosY) - c.Float(kTileWorldY);
        const float distance = c.Float(kBeachDistance), power = c.Float(kBeachPower);
        for (int x = 0; x < w; ++x) {
            const float d = h[x] * realHeight - level;
            const float a = std::fabs(d);
            // Leaves ground outside the band untouched and also keeps a zero distance out of the
            // division below.
            if (distance <= 0.0f || a >= distance) {
                r[x] = h[x];
                continue;
            }
            const float k = a / distance;
            // The factor is never negative, so d keeps its sign and ground stays on its side of
            // the water. With distance 5 and power 1, ground 2 m above the level gets k = 0.4 and
            // ends 0.8 m above it.
            r[x] = (level + d * (power == 1.0f ? k : std::pow(k, power))) / realHeight;
        }
    } else if (c.IsKeywordEnabled("_REMAP")) {
        const Texture* curve = c.Tex(kRemapCurve);
        // A stored height of 0.25 reads the curve at 0.5; if the curve gives 0.8 there, the result
        // is 0.4.
        for (int x = 0; x < w; ++x) r[x] = curve ? 0.5f * SampleRemapCurve(*curve, h[x] / 0.5f) : h[x];
    } else {
        const NoiseParams noise = ReadNoise(c, "_NOISE", "_Noise");
        // With no effect to blend, the falloff could not change anything, so the source is written
        // directly.
        if (noise.kind == NoiseKind::None) {
            for (int x = 0; x < w; ++x) out[x * channels] = h[x];
            return;
        }
        const CombineMode mode = CombineModeOf(static_cast<int>(c.Float(kCombineMode)));
        const float blend = c.Float(kCombineBlend);
        const float tv = geometry.tileUv.origin.y;
        for (int x = 0; x < w; ++x) {
            const Vector2 km = NoiseWorldKm(noiseUv, {geometry.tileUv.At(x).x, tv});
            const float value = EvaluateNoise(noise, {km, {px[x], py[x]}});
            // The noise goes in twice, as a stored height and in metres.
            r[x] = CombineHeights(mode, h[x], value / realHeight, value, blend);
        }
    }
    const FalloffParams falloff = ReadFalloff(c);
    if (FalloffIsOne(falloff)) {
        for (int x = 0; x < w; ++x) out[x * channels] = r[x];
        return;
    }
    float* f = ScratchRow(kFalloff, n);
    FalloffRow(falloff, noiseUv, geometry, px, py, w, f);
    // Only the first channel is written. A falloff of 0 keeps the source height and 1 takes the
    // full effect.
    for (int x = 0; x < w; ++x) out[x * channels] = h[x] + (r[x] - h[x]) * f[x];
}

}  // namespace

bool RegisterHeightAreaEffectKernel(ShaderLibrary& library) {
    return library.Register(kHeightAreaEffectShader, {{"HeightAreaEffectStamp", AreaEffectRow}});
}

}  // namespace rivlo
