/*
 * Computes the height stamp one row of texels at a time on the CPU. A row loads the source
 * heights, narrows itself to the span the footprint can touch, samples and shapes the stamp
 * values, combines them with the heights, and finally fades the result by falloff and occlusion.
 * The intermediate values live in scratch rows that later stages reuse, so the order of the stages
 * decides which rows may be overwritten. The remap curve lookup is also offered as a function for
 * a single value.
 */
#include "terrain/core/height_stamp_kernel.hpp"

#include <algorithm>
#include <cmath>

#include "engine/gpu/row_sampler.hpp"
#include "engine/gpu/sampler.hpp"
#include "terrain/core/combine_mode.hpp"
#include "terrain/core/falloff_kernels.hpp"
#include "terrain/core/height_pass_rows.hpp"
#include "terrain/core/kernel_scratch.hpp"

namespace rivlo {

using namespace engine;

namespace {

// These names are the link to the material: each must match the string the stamp sets, character
// for character.
constexpr PropertyId kTransform = PropertyToId("_Transform");
constexpr PropertyId kStampTex = PropertyToId("_StampTex");
constexpr PropertyId kMipBias = PropertyToId("_MipBias");
constexpr PropertyId kRemapRange = PropertyToId("_RemapRange");
constexpr PropertyId kScaleOffset = PropertyToId("_ScaleOffset");
constexpr PropertyId kCombineBlend = PropertyToId("_CombineBlend");
constexpr PropertyId kHeightRemap = PropertyToId("_HeightRemap");
constexpr PropertyId kCombineMode = PropertyToId("_CombineMode");
constexpr PropertyId kTwist = PropertyToId("_Twist");
constexpr PropertyId kErosion = PropertyToId("_Erosion");
constexpr PropertyId kErosionSize = PropertyToId("_ErosionSize");
constexpr PropertyId kHeightRemapCurve = PropertyToId("_HeightRemapCurve");
constexpr PropertyId kPlacementMask = PropertyToId("_PlacementMask");
constexpr PropertyId kNoiseUV = PropertyToId("_NoiseUV");
constexpr PropertyId kPower = PropertyToId("_Power");
constexpr PropertyId kInvert = PropertyToId("_Invert");
constexpr PropertyId kTiltScale = PropertyToId("_TiltScale");
constexpr PropertyId kTilt = PropertyToId("_Tilt");
constexpr PropertyId kHeightRenorm = PropertyToId("_HeightRenorm");

// Written so that a NaN fails the first comparison and comes out as 0.
float Saturate(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// Scratch rows of this kernel.
enum Row { kHeights, kStampX, kStampY, kValues, kFalloff, kTap0, kPointU = kTap0 + 4, kPointV, kCurveV };

// The stamp coordinates of a row: the affine step of `_Transform`, optionally twisted.
void StampCoordinates(UvRow p, int count, float twistRadians, float* px, float* py) {
    for (int x = 0; x < count; ++x) {
        const Vector2 q = p.At(x);
        px[x] = q.x;
        py[x] = q.y;
    }
    if (twistRadians == 0.0f) return;
    for (int x = 0; x < count; ++x) {
        const float dx = px[x] - 0.5f, dy = py[x] - 0.5f;
        // The angle fades linearly with the distance from the centre: with a twist of 90 degrees,
        // a texel at (0.75, 0.5) lies 0.25 away and turns by 45 degrees. From a distance of 0.5 on
        // the factor is 0, so the corners do not turn.
        const float a = twistRadians * std::max(0.0f, 1.0f - 2.0f * std::sqrt(dx * dx + dy * dy));
        const float c = std::cos(a), s = std::sin(a);
        px[x] = 0.5f + c * dx - s * dy;
        py[x] = 0.5f + s * dx + c * dy;
    }
}

// The stamp at the row's coordinates moved by (du, dv) and mapped through the scale/offset.
// Untwisted rows step affinely (one row read); twisted ones sample per texel.
void SampleStamp(const Texture& stamp, Vector4 so, const float* px, const float* py, UvRow affine, bool twisted,
                 float du, float dv, int count, float* out) {
    if (!twisted) {
        // Scale and offset are folded into the origin and the step, so the row stays affine. The
        // shift (du, dv) is added before scaling and is therefore in stamp coordinates, as in the
        // twisted branches below.
        const UvRow q{{(affine.origin.x + du) * so.x + so.z, (affine.origin.y + dv) * so.y + so.w},
                      {affine.step.x * so.x, affine.step.y * so.y}};
        SampleRow(stamp, 0, q, count, out);
        return;
    }
    // The gathered read below is bilinear, so other filters are sampled texel by texel to respect
    // the texture's own setting.
    if (stamp.Filter() != FilterMode::Bilinear) {
        for (int x = 0; x < count; ++x)
            out[x] = SampleChannel(stamp, {(px[x] + du) * so.x + so.z, (py[x] + dv) * so.y + so.w}, 0);
        return;
    }
    // A twisted footprint is not affine: its coordinates are gathered a row at a time.
    float* u = ScratchRow(kPointU, static_cast<std::size_t>(count));
    float* v = ScratchRow(kPointV, static_cast<std::size_t>(count));
    for (int x = 0; x < count; ++x) {
        u[x] = (px[x] + du) * so.x + so.z;
        v[x] = (py[x] + dv) * so.y + so.w;
    }
    SampleBilinearPoints(stamp, 0, u, v, count, stamp.Wrap(), out);
}

// Writes just the first channel of each output texel, stepping by the channel count. Texels that
// the stamp does not reach must still receive their source height, since the destination is a
// separate map.
void HeightStampRow(const PassContext& c, const PassRow& row) {
    const int width = row.width;
    const auto n = static_cast<std::size_t>(width);
    float* out = row.out[0];
    const int channels = row.channels[0];
    float* h = ScratchRow(kHeights, n);
    LoadSourceHeights(c, row, h);
    HeightRow geometry = HeightRowOf(row);

    const bool paste = c.IsKeywordEnabled("_PASTESTAMP");
    const float twist = c.IsKeywordEnabled("_TWIST") ? c.Float(kTwist) * 0.017453292f : 0.0f;
    UvRow affine = StampRow(c.Matrix(kTransform), paste ? geometry.tileUv : geometry.uv);
    const FalloffParams falloff = ReadFalloff(c);

    // A box or range falloff is 0 outside the footprint: those texels keep their heights, and
    // the rest of the row works on the span that may lie inside.
    int x0 = 0, x1 = width;
    if (falloff.shape == FalloffShape::Box || falloff.shape == FalloffShape::Range) {
        FootprintSpan(affine, width, x0, x1);
        for (int x = 0; x < x0; ++x) out[x * channels] = h[x];
        for (int x = x1; x < width; ++x) out[x * channels] = h[x];
        // The footprint misses the row; the two loops above have already copied every texel.
        if (x0 == x1) return;
        // Moves all starting points on by x0 texels, so that index 0 from here on means texel x0.
        // The coordinates, the heights and the output pointer must move together, or the stamp
        // would slide against the terrain.
        const float shift = static_cast<float>(x0);
        affine.origin = {affine.origin.x + shift * affine.step.x, affine.origin.y + shift * affine.step.y};
        geometry.uv.origin.x += shift * geometry.uv.step.x;
        geometry.tileUv.origin.x += shift * geometry.tileUv.step.x;
        h += x0;
        out += static_cast<std::ptrdiff_t>(x0) * channels;
    }
    const int w = x1 - x0;
    float* px = ScratchRow(kStampX, n);
    float* py = ScratchRow(kStampY, n);
    StampCoordinates(affine, w, twist, px, py);

    // s: the stamp value.
    float* s = ScratchRow(kValues, n);
    const Texture* stampTex = c.Tex(kStampTex);
    const Vector4 so = c.Vector(kScaleOffset);
    if (stampTex) {
        // The mip level is chosen from the full row width, not from the narrowed span, so that
        // rows cut to different spans still read the same level.
        const Texture& level = MipForLod(*stampTex, PassMipLevel(*stampTex, width, c.Float(kMipBias)));
        SampleStamp(level, so, px, py, affine, twist != 0.0f, 0, 0, w, s);
        const float erosion = c.IsKeywordEnabled("_EROSION") ? Saturate(c.Float(kErosion)) : 0.0f;
        if (erosion > 0.0f) {
            // The tap distance is in texels of the chosen mip level: a size of 4 on a level 256
            // wide is 0.015625 in stamp coordinates.
            const float du = c.Float(kErosionSize) / static_cast<float>(level.Width());
            const float dv = c.Float(kErosionSize) / static_cast<float>(level.Height());
            float* taps[4];
            const float offsets[4][2] = {{-du, 0}, {du, 0}, {0, -dv}, {0, dv}};
            for (int k = 0; k < 4; ++k) {
                taps[k] = ScratchRow(kTap0 + k, n);
                SampleStamp(level, so, px, py, affine, twist != 0.0f, offsets[k][0], offsets[k][1], w, taps[k]);
            }
            for (int x = 0; x < w; ++x) {
                const float mean = ((taps[0][x] + taps[1][x]) + (taps[2][x] + taps[3][x])) * 0.25f;
                // Only values above the mean of their neighbours are lowered: 0.8 with a mean of
                // 0.6 and an erosion of 0.5 becomes 0.7, while 0.5 with the same mean stays.
                s[x] -= erosion * std::max(0.0f, s[x] - mean);
            }
        }
    } else {
        // Without a texture the stamp is flat: the remap below turns these zeros into the lower
        // end of the range.
        std::fill(s, s + w, 0.0f);
    }
    const Vector4 range = c.Vector(kRemapRange);
    for (int x = 0; x < w; ++x) s[x] = range.x + (range.y - range.x) * s[x];
    if (c.IsKeywordEnabled("_USEHEIGHTREMAPCUVE"))
        if (const Texture* curve = c.Tex(kHeightRemapCurve)) {
            // SampleRemapCurve a row at a time.
            float* u = ScratchRow(kPointU, n);
            float* v = ScratchRow(kCurveV, n);
            const float cw = static_cast<float>(curve->Width());
            for (int x = 0; x < w; ++x) {
                // The half texel lands on a texel centre: with a width of 256, s = 0.5 gives
                // 128.5/256, the centre of texel 128, which holds the curve at 0.5. The
                // coordinates are complete before s is overwritten. SampleRemapCurve uses the same
                // formula, so change both together.
                u[x] = (s[x] * cw + 0.5f) / cw;
                v[x] = 0.5f;
            }
            SampleBilinearPoints(*curve, 0, u, v, w, WrapMode::Clamp, s);
        }
    // Inversion comes after the range and the curve, so it flips the remapped value rather than
    // the raw sample.
    if (c.Float(kInvert) >= 0.5f)
        for (int x = 0; x < w; ++x) s[x] = 1.0f - s[x];
    if (c.IsKeywordEnabled("_USEPOWORTILT")) {
        const float power = c.Float(kPower);
        const Vector4 tilt = c.Vector(kTilt), tiltScale = c.Vector(kTiltScale);
        for (int x = 0; x < w; ++x) {
            // Negative values are cut to 0 first, because pow of a negative base with a fractional
            // exponent is NaN. A power of 1 avoids the call but keeps the cut.
            const float v = power == 1.0f ? std::max(s[x], 0.0f) : std::pow(std::max(s[x], 0.0f), power);
            // Tilt is 0 at the centre and grows to both sides: 0.2 adds 0.1 at px = 1 and takes
            // 0.1 away at px = 0. With the scale flag set it is multiplied by v, so ground where
            // the stamp is 0 stays level. A twisted stamp tilts along its twisted coordinates.
            const float tx = tilt.x * (px[x] - 0.5f) * (tiltScale.x >= 0.5f ? v : 1.0f);
            const float tz = tilt.z * (py[x] - 0.5f) * (tiltScale.y >= 0.5f ? v : 1.0f);
            s[x] = v + tx + tz;
        }
    }

    // r: the combined height, written over s's row once t is known.
    const Vector4 remap = c.Vector(kHeightRemap);
    const float blend = c.Float(kCombineBlend);
    if (paste) {
        const Vector4 renorm = c.Vector(kHeightRenorm);
        // The paste adds the renormalised value to the stamp's bottom and does not look at the
        // existing height; that one enters only through the final fade.
        for (int x = 0; x < w; ++x) s[x] = remap.x + s[x] * renorm.x + renorm.y;
    } else {
        const CombineMode mode = CombineModeOf(c.Int(kCombineMode));
        const float bottom = remap.x, span = remap.y - remap.x;
        // Max and Override have loops of their own and ignore the blend; the other modes go
        // through CombineHeights, which also receives the raw stamp value. In Max, a height of 0.3
        // against a bottom of 0.2, a span of 0.1 and s = 0.5 compares with 0.25 and stays 0.3.
        switch (mode) {
            case CombineMode::Max:
                for (int x = 0; x < w; ++x) s[x] = std::max(h[x], bottom + span * s[x]);
                break;
            case CombineMode::Override:
                for (int x = 0; x < w; ++x) s[x] = bottom + span * s[x];
                break;
            default:
                for (int x = 0; x < w; ++x) s[x] = CombineHeights(mode, h[x], bottom + span * s[x], s[x], blend);
        }
    }

    // Strength: falloff times the free part of the height occlusion. A mask nothing has drawn
    // into yet occludes nothing and is not read.
    const Texture* mask = c.Tex(kPlacementMask);
    if (mask && mask->KnownZero()) mask = nullptr;
    // At full strength everywhere the fade would just return the combined height, so it is written
    // directly.
    if (FalloffIsOne(falloff) && !mask) {
        for (int x = 0; x < w; ++x) out[x * channels] = s[x];
        return;
    }
    float* f = ScratchRow(kFalloff, n);
    if (FalloffIsOne(falloff)) {
        std::fill(f, f + w, 1.0f);
    } else {
        // Overwriting the coordinates is possible here because sampling and tilt have finished
        // with them.
        if (twist != 0.0f) StampCoordinates(affine, w, 0.0f, px, py);  // the falloff follows the untwisted footprint
        FalloffRow(falloff, c.Vector(kNoiseUV), geometry, px, py, w, f);
    }
    if (mask) {
        // The mask is cell-centred: the tile coordinate steps along its row (its wrap clamps
        // the last vertex, which sits on the tile's edge).
        float* occlusion = ScratchRow(kTap0, n);
        SampleRow(*mask, 0, geometry.tileUv, w, occlusion);
        for (int x = 0; x < w; ++x) f[x] *= 1.0f - occlusion[x];
    }
    // A strength of 0 returns the source height and a strength of 1 the combined one: from 0.2 to
    // 0.6 at a strength of 0.25 gives 0.3.
    for (int x = 0; x < w; ++x) out[x * channels] = h[x] + (s[x] - h[x]) * f[x];
}

}  // namespace

float SampleRemapCurve(const Texture& curve, float s) {
    const float width = static_cast<float>(curve.Width());
    // At s = 1 the coordinate lies past the last texel centre, and the clamp makes it read the
    // last texel.
    return SampleBilinearChannel(curve, {(s * width + 0.5f) / width, 0.5f}, 0, WrapMode::Clamp);
}

bool RegisterHeightStampKernel(ShaderLibrary& library) {
    return library.Register(kHeightmapStampShader, {{"HeightmapStamp", HeightStampRow}});
}

}  // namespace rivlo
