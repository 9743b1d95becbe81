/*
 * Computes how strongly a stamp acts at each texel of a tile from its weight, noises, terrain
 * filters, layer weights, falloff and placement mask. ReadFilterSet gathers everything into a
 * FilterSetParams, which keeps raw pointers to the pass's textures and must not outlive them.
 * EvaluateFilterSet then serves one texel and EvaluateFilterSetRow a whole row. Both fetch the map
 * inputs first and pass them on to the strength math, FilterStrength or its row counterpart. A
 * change to the sampling or the math in one form has to be made in the other, or their results
 * drift apart.
 */
#include "terrain/core/filter_evaluator.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/gpu/row_sampler.hpp"
#include "engine/gpu/sampler.hpp"
#include "terrain/core/filter_rows.hpp"
#include "terrain/core/kernel_names.hpp"
#include "terrain/core/kernel_scratch.hpp"
#include "terrain/core/layer_texel.hpp"

namespace rivlo {

using namespace engine;

namespace {

constexpr PropertyId kWeight = PropertyToId("_Weight");
constexpr PropertyId kWeight2Op = PropertyToId("_Weight2NoiseOp");
constexpr PropertyId kWeight3Op = PropertyToId("_Weight3NoiseOp");
constexpr PropertyId kTransform = PropertyToId("_Transform");
constexpr PropertyId kNoiseUv = PropertyToId("_NoiseUV");
constexpr PropertyId kTerrainSize = PropertyToId("_TerrainSize");
constexpr PropertyId kHeightRange = PropertyToId("_HeightRange");
constexpr PropertyId kHeightSmoothness = PropertyToId("_HeightSmoothness");
constexpr PropertyId kHeightNoise1 = PropertyToId("_HeightNoise1");
constexpr PropertyId kHeightNoise = PropertyToId("_HeightNoise");
constexpr PropertyId kCurvatureMipBias = PropertyToId("_CurvatureMipBias");
constexpr PropertyId kTextureLayerWeights = PropertyToId("_TextureLayerWeights");
constexpr PropertyId kHeightmap = PropertyToId("_Heightmap");
constexpr PropertyId kNormalmap = PropertyToId("_Normalmap");
constexpr PropertyId kCurvemap = PropertyToId("_Curvemap");
constexpr PropertyId kFlowmap = PropertyToId("_Flowmap");
constexpr PropertyId kPlacementMask = PropertyToId("_PlacementMask");
constexpr PropertyId kIndexMap = PropertyToId("_IndexMap");
constexpr PropertyId kWeightMap = PropertyToId("_WeightMap");

// Scratch rows of the row form besides 0 .. 3.
constexpr int kHorizontalRow = 9, kSlopeRow = 10, kAspectRow = 11;

// Names of the five filters, in FilterInput order.
struct FilterNames {
    const char* keyword;        // "_HEIGHT": + "FILTER", "CURVE", noise keywords
    const char* prefix;         // "_Height": + "Weight", "Range", "Smoothness", "Curve", noise
};
// The position in this table is also the index into FilterSetParams::filters and
// FilterInputs::value, which the code below addresses with plain numbers 0 to 4.
constexpr FilterNames kFilters[kFilterInputs] = {
    {"_HEIGHT", "_Height"}, {"_SLOPE", "_Slope"}, {"_ANGLE", "_Angle"},
    {"_CURVATURE", "_Curvature"}, {"_FLOW", "_Flow"}};

float Saturate(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

float Smoothstep(float e0, float e1, float v) {
    // An empty interval becomes a step that already includes e1. FilterBand depends on that for a
    // lower end without smoothness.
    if (!(e1 > e0)) return v >= e1 ? 1.0f : 0.0f;
    const float t = Saturate((v - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

// A cell-centred tile uv on a height-vertex map (Rh texels, vertices at i / (Rh − 1)).
Vector2 VertexMapUv(const Texture& t, Vector2 uv) {
    const float w = static_cast<float>(t.Width()), h = static_cast<float>(t.Height());
    // Maps uv 0 to the centre of the first texel and uv 1 to the centre of the last. For a 5-texel
    // map, the first of 4 cells has uv 0.125 and lands on 0.2, midway between the texel centres
    // 0.1 and 0.3.
    return {(uv.x * (w - 1.0f) + 0.5f) / w, (uv.y * (h - 1.0f) + 0.5f) / h};
}

}  // namespace

float CombineNoise(int op, float a, float b) {
    float r = a;
    switch (op) {
        case 0: r = a + b; break;
        case 1: r = a - b; break;
        case 2: r = a * b; break;
        case 3: r = a < 0.5f ? 2.0f * a * b : 1.0f - 2.0f * (1.0f - a) * (1.0f - b); break;
        case 4: r = std::min(a, b); break;
        case 5: r = std::max(a, b); break;
        default: break;
    }
    return Saturate(r);
}

FilterSetParams ReadFilterSet(const PassContext& c, int targetWidth) {
    FilterSetParams p;
    p.weight = c.Float(kWeight);
    p.weightNoise[0] = ReadNoise(c, "_WEIGHT", "_Weight");
    p.weightNoise[1] = ReadNoise(c, "_WEIGHT2", "_Weight2");
    p.weightNoise[2] = ReadNoise(c, "_WEIGHT3", "_Weight3");
    p.weightOps = {static_cast<int>(c.Float(kWeight2Op)), static_cast<int>(c.Float(kWeight3Op))};
    for (int i = 0; i < kFilterInputs; ++i) {
        const FilterNames& n = kFilters[i];
        FilterBandParams& f = p.filters[static_cast<std::size_t>(i)];
        f.enabled = PrefixedKeyword(c, n.keyword, "FILTER");
        // A disabled filter keeps its default values, which is fine because FilterStrength passes
        // over it.
        if (!f.enabled) continue;
        f.curve = PrefixedKeyword(c, n.keyword, "CURVE");
        f.weight = c.Float(PrefixedId(n.prefix, "Weight"));
        const Vector4 r = c.Vector(PrefixedId(n.prefix, "Range"));
        const Vector4 s = c.Vector(PrefixedId(n.prefix, "Smoothness"));
        f.range = {r.x, r.y};
        f.smoothness = {s.x, s.y};
        f.noise = ReadNoise(c, n.keyword, n.prefix);
        if (f.curve) f.curveTexture = c.Tex(PrefixedId(n.prefix, "Curve"));
    }
    // The height filter's noise vectors are "_HeightNoise1" (parameters) and "_HeightNoise"
    // (space), and its range arrives per tile as a fraction of RealHeight.
    FilterBandParams& height = p.filters[static_cast<std::size_t>(FilterInput::Height)];
    // This must follow the loop, since it overwrites the noise numbers ReadNoise stored there
    // while keeping the noise kind it found.
    if (height.enabled) {
        const Vector4 r = c.Vector(kHeightRange), s = c.Vector(kHeightSmoothness);
        height.range = {r.x, r.y};
        height.smoothness = {s.x, s.y};
        if (height.noise.kind != NoiseKind::None) {
            const Vector4 params = c.Vector(kHeightNoise1);
            height.noise.frequency = params.x;
            height.noise.amplitude = params.y;
            height.noise.offset = params.z;
            height.noise.balance = params.w;
            height.noise.stampSpace = c.Vector(kHeightNoise).x >= 0.5f;
        }
    }
    p.curvatureMipBias = c.Float(kCurvatureMipBias);
    // Without the keyword the pointer stays null, and that is what switches the texture filter off
    // in FilterStrength.
    if (c.IsKeywordEnabled("_TEXTUREFILTER")) p.textureLayerWeights = c.VectorArray(kTextureLayerWeights);
    p.falloff = ReadFalloff(c);
    p.transform = c.Matrix(kTransform);
    p.noiseUv = c.Vector(kNoiseUv);
    p.terrainSize = c.Vector(kTerrainSize);
    p.heightmap = c.Tex(kHeightmap);
    p.normalmap = c.Tex(kNormalmap);
    p.curvemap = c.Tex(kCurvemap);
    p.flowmap = c.Tex(kFlowmap);
    p.placementMask = c.Tex(kPlacementMask);
    p.indexMap = c.Tex(kIndexMap);
    p.weightMap = c.Tex(kWeightMap);
    // The level is the same for the whole pass, so it is worked out once here. It needs the
    // curvature map and the bias, both of which have been read by now.
    if (p.curvemap) p.curvatureLod = PassMipLevel(*p.curvemap, targetWidth, p.curvatureMipBias);
    return p;
}

float FilterBand(const FilterBandParams& f, float v) {
    const float r0 = f.range.x, r1 = f.range.y;
    if (f.curve) {
        // A result of 1 is neutral, since the filter weight then blends between 1 and 1.
        if (!f.curveTexture) return 1.0f;
        // For the range 0.2 .. 0.6, v = 0.3 reads the curve at 0.25. Values outside the range give
        // u outside 0 .. 1, and equal ends read the start of the curve instead of dividing by
        // zero.
        const float u = r1 != r0 ? (v - r0) / (r1 - r0) : 0.0f;
        return SampleChannel(*f.curveTexture, {u, 0.5f}, 0);
    }
    // Without smoothness both ends of the range are inside it.
    const float above = f.smoothness.y > 0.0f ? Smoothstep(r1, r1 + f.smoothness.y, v) : (v > r1 ? 1.0f : 0.0f);
    // With the range (10, 20) and smoothness (4, 5), v = 8 gives 0.5, 10 to 20 gives 1 and 22.5
    // gives 0.5 again. The soft parts lie outside the range, so smoothing never weakens the values
    // within it.
    return Smoothstep(r0 - f.smoothness.x, r0, v) * (1.0f - above);
}

namespace {

// Slope and aspect of an encoded normal, each when its filter wants it.
void NormalInputs(const FilterSetParams& p, float ex, float ey, float ez, FilterInputs& in) {
    const float nx = 2.0f * ex - 1.0f, ny = 2.0f * ey - 1.0f, nz = 2.0f * ez - 1.0f;
    // The slope is the angle between the normal and straight up: 0 for (0, 1, 0) and π/2 for a
    // horizontal normal.
    const float horizontal = std::sqrt(nx * nx + nz * nz);
    if (p.filters[1].enabled) in.value[1] = FilterAtan2(horizontal, ny);
    if (p.filters[2].enabled) {
        // Level ground has no direction, so it gets 0 rather than an angle made of rounding noise.
        // The shift by 2π then moves the negative half up: a normal along −x gives −π/2, stored as
        // 3π/2.
        float aspect = horizontal > 1e-6f ? FilterAtan2(nx, nz) : 0.0f;
        if (aspect < 0.0f) aspect += 2.0f * std::numbers::pi_v<float>;
        in.value[2] = aspect;
    }
}

// Both the single and the row form call this, so curvature and flow are read identically. These
// maps take the tile uv as it is, without the vertex mapping the heights and normals need, and a
// missing map leaves its input at 0.
void MapInputs(const FilterSetParams& p, Vector2 uv, FilterInputs& in) {
    if (p.filters[3].enabled && p.curvemap) in.value[3] = SampleChannelLod(*p.curvemap, uv, 0, p.curvatureLod);
    if (p.filters[4].enabled && p.flowmap) in.value[4] = SampleBilinearChannel(*p.flowmap, uv, 0, WrapMode::Clamp);
}

bool WantsNormal(const FilterSetParams& p) { return (p.filters[1].enabled || p.filters[2].enabled) && p.normalmap; }

// A row of tile uvs carried onto a height-vertex map.
UvRow VertexRow(const Texture& t, const UvRow& r) {
    const float w = static_cast<float>(t.Width()), h = static_cast<float>(t.Height());
    // The same mapping as VertexMapUv, split into a start and a step. The half-texel shift belongs
    // to the start only. For a 5-texel map and a 4-texel target the step 0.25 becomes 0.2, exactly
    // one texel.
    return {{(r.origin.x * (w - 1.0f) + 0.5f) / w, (r.origin.y * (h - 1.0f) + 0.5f) / h},
            {r.step.x * (w - 1.0f) / w, r.step.y * (h - 1.0f) / h}};
}

}  // namespace

// The smaller magnitude is divided by the larger so that the polynomial only has to cover ratios
// from 0 to 1, and the quadrant is restored afterwards. The swap has to be undone before the
// mirroring for negative x, and the sign of y comes last. For y = 1, x = −1 the polynomial gives
// about π/4, which the x step turns into 3π/4. The early return avoids 0 / 0.
float FilterAtan2(float y, float x) {
    const float ax = std::fabs(x), ay = std::fabs(y);
    if (ax == 0.0f && ay == 0.0f) return 0.0f;
    const bool swap = ay > ax;
    const float t = swap ? ax / ay : ay / ax;  // 0 .. 1
    const float t2 = t * t;
    float a = t * (0.99997726f + t2 * (-0.33262347f + t2 * (0.19354346f + t2 * (-0.11643287f +
                                                                                 t2 * (0.05265332f + t2 * -0.01172120f)))));
    if (swap) a = 0.5f * std::numbers::pi_v<float> - a;
    if (x < 0.0f) a = std::numbers::pi_v<float> - a;
    return y < 0.0f ? -a : a;
}

// Inputs of disabled filters or absent maps stay 0. FilterStrength skips those filters, so the 0
// is never taken for a real height or slope.
FilterInputs ReadFilterInputs(const FilterSetParams& p, Vector2 uv) {
    FilterInputs in;
    if (p.filters[0].enabled && p.heightmap)
        in.value[0] = SampleBilinearChannel(*p.heightmap, VertexMapUv(*p.heightmap, uv), 0, WrapMode::Clamp);
    if (WantsNormal(p)) {
        const Vector4 e = SampleBilinear(*p.normalmap, VertexMapUv(*p.normalmap, uv), WrapMode::Clamp);
        NormalInputs(p, e.x, e.y, e.z, in);
    }
    MapInputs(p, uv, in);
    return in;
}

namespace {

// True when every texel of the row has strength 0 whatever its filter inputs: the falloff is a
// box or a range, which is 0 wherever the stamp coordinate lies outside [0, 1]², the row's
// stamp coordinates stay clear of that square on one axis by far more than their rounding, and
// nothing after the falloff can turn its 0 into another value (no spline or paint area; a
// placement mask, if any, of normalised codes, whose factor 1 − m is at least 0).
bool RowMissesFootprint(const FilterSetParams& p, UvRow row, int width) {
    const FalloffParams& f = p.falloff;
    if (f.shape != FalloffShape::Box && f.shape != FalloffShape::Range) return false;
    if (f.splineArea || f.paintArea) return false;
    // The strength before the falloff stays finite (so that times 0 it is 0) for weights of
    // any sensible size.
    constexpr float kLargestWeight = 1e6f;
    // The comparison is negated so that a NaN weight also sends the row down the full path.
    if (!(std::fabs(p.weight) <= kLargestWeight)) return false;
    for (const FilterBandParams& band : p.filters)
        if (band.enabled && !(std::fabs(band.weight) <= kLargestWeight)) return false;
    if (p.placementMask && !p.placementMask->KnownZero()) {
        const ChannelEncoding e = EncodingOf(p.placementMask->Format());
        if (e != ChannelEncoding::UNorm8 && e != ChannelEncoding::UNorm16) return false;
    }
    // The transform is affine, so stamp coordinates change linearly along the row and the first
    // and last texel bound all those between.
    const Vector3 o = p.transform.MultiplyPoint3x4({row.origin.x, row.origin.y, 0.0f});
    const Vector3 e = p.transform.MultiplyPoint3x4({row.At(width - 1).x, row.At(width - 1).y, 0.0f});
    const float first[2] = {o.x, o.y}, last[2] = {e.x, e.y};
    for (int k = 0; k < 2; ++k) {
        const float lo = std::min(first[k], last[k]), hi = std::max(first[k], last[k]);
        // The margin grows with the size of the coordinates, as their rounding does. For x from
        // 1.2 to 1.4 it is 0.0036, and since 1.2 is above 1.0036 the row is skipped. A row that
        // only grazes the square is evaluated normally.
        const float margin = 1e-3f * (1.0f + std::fabs(lo) + std::fabs(hi));
        if (hi < -margin || lo > 1.0f + margin) return true;
    }
    return false;
}

}  // namespace

// Rows outside the footprint are zeroed at once. Otherwise heights and normals are sampled for the
// whole row, and the strengths come from FilterStrengthRow if the filter set suits it, or from
// FilterStrength texel by texel. The scratch rows are in use together, so their numbers must stay
// distinct.
void EvaluateFilterSetRow(const FilterSetParams& p, int y, int width, int height, float* strength) {
    const UvRow row = TargetUvRow(y, width, height);
    const std::size_t n = static_cast<std::size_t>(width);
    if (width > 0 && RowMissesFootprint(p, row, width)) {
        std::fill(strength, strength + width, 0.0f);
        return;
    }
    // Null here, as for slope and aspect below, means that the input was not read for this row.
    float* h = nullptr;
    if (p.filters[0].enabled && p.heightmap) {
        h = ScratchRow(0, n);
        SampleBilinearRow(*p.heightmap, 0, VertexRow(*p.heightmap, row), width, WrapMode::Clamp, h);
    }
    float* nrm[3] = {nullptr, nullptr, nullptr};
    if (WantsNormal(p)) {
        for (int c = 0; c < 3; ++c) nrm[c] = ScratchRow(1 + c, n);
        SampleBilinearRowChannels(*p.normalmap, 0, 3, VertexRow(*p.normalmap, row), width, WrapMode::Clamp, nrm);
    }
    float* slope = nullptr;
    float* aspect = nullptr;
    if (nrm[0]) {
        if (p.filters[1].enabled) slope = ScratchRow(kSlopeRow, n);
        if (p.filters[2].enabled) aspect = ScratchRow(kAspectRow, n);
        NormalSlopeAspectRow(nrm[0], nrm[1], nrm[2], width, ScratchRow(kHorizontalRow, n), slope, aspect);
    }
    // Curvature and flow are passed as null because no row was sampled for them; only the loop
    // below reads those two, through MapInputs.
    if (FilterStrengthRowFits(p)) return FilterStrengthRow(p, row, {h, slope, aspect, nullptr, nullptr}, width, strength);
    for (int x = 0; x < width; ++x) {
        const Vector2 uv = row.At(x);
        FilterInputs in;
        if (h) in.value[0] = h[x];
        if (slope) in.value[1] = slope[x];
        if (aspect) in.value[2] = aspect[x];
        MapInputs(p, uv, in);
        strength[x] = FilterStrength(p, uv, in);
    }
}

float EvaluateFilterSet(const FilterSetParams& p, Vector2 uv) { return FilterStrength(p, uv, ReadFilterInputs(p, uv)); }

// Multiplies the factors one after another and leaves as soon as nothing remains, so the costly
// samples come late. The uv is the tile uv; the stamp uv and the noise position are derived from
// it here.
float FilterStrength(const FilterSetParams& p, Vector2 uv, const FilterInputs& in) {
    const Vector3 s = p.transform.MultiplyPoint3x4({uv.x, uv.y, 0.0f});
    const Vector2 stamp{s.x, s.y};
    const Vector2 worldKm = NoiseWorldKm(p.noiseUv, uv);
    const NoisePoint at{worldKm, stamp};

    float a = p.weight;
    // Written as a negation so that a NaN weight also ends in 0.
    if (!(a > 0.0f)) return 0.0f;
    float noise = 1.0f;
    for (int k = 0; k < 3; ++k) {
        const NoiseParams& n = p.weightNoise[static_cast<std::size_t>(k)];
        if (n.kind == NoiseKind::None) continue;
        const float t = Saturate(0.5f + 0.5f * EvaluateNoise(n, at));
        // The first noise replaces the starting 1, and the later ones combine with what is there.
        // If the first is absent, the second combines with 1, so a multiply yields just t. The ops
        // array begins with the second noise, hence k − 1.
        noise = k == 0 ? t : CombineNoise(p.weightOps[static_cast<std::size_t>(k - 1)], noise, t);
    }
    a *= noise;

    // Slope and aspect both come from the normal map. A filter without its map is left out
    // entirely, as if it were disabled.
    const bool present[kFilterInputs] = {p.heightmap != nullptr, p.normalmap != nullptr, p.normalmap != nullptr,
                                         p.curvemap != nullptr, p.flowmap != nullptr};
    // Stopping when a is no longer positive matters for filter weights above 1: band 0 with weight
    // 2 gives the factor −1, and a second negative factor would otherwise make the product
    // positive again.
    for (int i = 0; i < kFilterInputs && a > 0.0f; ++i) {
        const FilterBandParams& f = p.filters[static_cast<std::size_t>(i)];
        if (!f.enabled || !present[i]) continue;
        float v = in.value[static_cast<std::size_t>(i)];
        if (f.noise.kind != NoiseKind::None) v += EvaluateNoise(f.noise, at);
        const float band = FilterBand(f, v);
        // The weight fades the filter in: band 0.2 at weight 0.5 gives 0.6, and at weight 0 the
        // filter has no effect.
        a *= 1.0f + (band - 1.0f) * f.weight;
    }
    if (!(a > 0.0f)) return 0.0f;

    if (p.textureLayerWeights && p.indexMap && p.weightMap) {
        const LayerTexel t = DecodeLayerTexel(SamplePoint(*p.indexMap, uv, WrapMode::Clamp),
                                              SamplePoint(*p.weightMap, uv, WrapMode::Clamp));
        const std::vector<Vector4>& table = *p.textureLayerWeights;
        // The table stores how much a layer is filtered out, so x = 1 removes it. Layers past the
        // end of the table contribute 0, not their full weight.
        const auto entry = [&](int pos) {
            return pos < static_cast<int>(table.size()) ? 1.0f - table[static_cast<std::size_t>(pos)].x : 0.0f;
        };
        // With base 0.6 under entry x = 0 and one layer of weight 0.4 under x = 1, the factor is
        // 0.6.
        float factor = t.base * entry(0);
        for (int i = 0; i < t.count; ++i)
            factor += t.weight[static_cast<std::size_t>(i)] * entry(t.layer[static_cast<std::size_t>(i)]);
        a *= Saturate(factor);
    }

    // World position in metres: the xy of noiseUv counts in whole tiles, so an offset of 2, a size
    // of 1000 and uv 0.5 give 2500. The second axis uses terrainSize.z, as y is not a ground axis.
    const float wx = p.noiseUv.x * p.terrainSize.x + uv.x * p.terrainSize.x;
    const float wz = p.noiseUv.y * p.terrainSize.z + uv.y * p.terrainSize.z;
    a *= EvaluateFalloff(p.falloff, FalloffPoint{stamp, uv, {wx, wz}, worldKm});
    // Occlusion is in channel 1 of the mask, and a value of 0.25 leaves three quarters of the
    // strength. A mask known to be zero would multiply by 1, so its sample is skipped.
    if (p.placementMask && !p.placementMask->KnownZero()) a *= 1.0f - SampleBilinearChannel(*p.placementMask, uv, 1, WrapMode::Clamp);
    // The clamp comes only at the end, so a weight above 1 widens the full-strength area: weight 2
    // at a falloff of 0.5 still reaches 1.
    return Saturate(a);
}

}  // namespace rivlo
