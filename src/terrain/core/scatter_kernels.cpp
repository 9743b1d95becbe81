/*
 * Computes the scatter passes one row of the target at a time: detail density, the merging of two
 * density maps, clear painting and occlusion. Except for the merge, each pass reads the filter
 * set, evaluates its strength into a scratch row, and combines that with its own rules or with the
 * source texel before writing. The functions at the end bind these row functions to their shader
 * names, which has to happen before a device can find them.
 */
#include "terrain/core/scatter_kernels.hpp"

#include <algorithm>

#include "engine/gpu/sampler.hpp"
#include "terrain/core/filter_evaluator.hpp"
#include "terrain/core/kernel_scratch.hpp"
#include "terrain/core/noise_kernels.hpp"
#include "terrain/core/scatter_rules.hpp"

namespace rivlo {

using namespace engine;

namespace {

constexpr PropertyId kDensity = PropertyToId("_Density");
constexpr PropertyId kDensityNoise = PropertyToId("_DensityNoise");
constexpr PropertyId kWeightRange = PropertyToId("_WeightRange");
constexpr PropertyId kPlacementMask = PropertyToId("_PlacementMask");
constexpr PropertyId kMerge = PropertyToId("_Merge");
constexpr PropertyId kLayerIndex = PropertyToId("_LayerIndex");
constexpr PropertyId kMask = PropertyToId("_Mask");

// The filter evaluator uses scratch rows 0 .. 3 and 9 .. 15.
constexpr int kStrengthRow = 4;
// Strength, density and the three noise rows need separate indices because DetailFilterRow uses
// them all at once.
constexpr int kDensityRow = 5;
constexpr int kNoiseRow = 6;  // and the two after it

float Saturate(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The filter set's strength along a row, without the placement mask: scatter kernels read
// their own channel of it.
float* StrengthRow(FilterSetParams& p, const PassRow& row) {
    // This changes the caller's parameters. The mask is dropped so that it is not applied inside
    // the filter set as well as by the kernel itself.
    p.placementMask = nullptr;
    float* strength = ScratchRow(kStrengthRow, static_cast<std::size_t>(row.width));
    EvaluateFilterSetRow(p, row.y, row.width, row.height, strength);
    return strength;
}

void Write(const PassRow& row, int x, Vector4 v) {
    for (int k = 0; k < row.targetCount; ++k) {
        // Each target takes as many leading components as it has channels, so a one-channel target
        // receives x alone. Stepping from v.x relies on the four components lying next to each
        // other.
        const int n = row.channels[static_cast<std::size_t>(k)];
        float* o = row.out[static_cast<std::size_t>(k)] + static_cast<std::size_t>(x) * static_cast<std::size_t>(n);
        const float* src = &v.x;
        for (int ch = 0; ch < n; ++ch) o[ch] = src[ch];
    }
}

Vector4 LoadSource(const Texture* t, const PassRow& row, int x) {
    // A missing source reads as zeros. A source of the target's size is read texel for texel;
    // another size is point-sampled at the cell's position.
    if (!t) return {};
    if (t->Width() == row.width && t->Height() == row.height) return t->Load(x, row.y);
    return SamplePoint(*t, {row.U(x), row.V()}, WrapMode::Clamp);
}

// Density = saturate(weight × _Density), weight = filter set × (1 − clear) × (1 − mask A) ×
// distance rules, kept only inside _WeightRange; with "_DENSITYNOISENEEDED" a cell keeps its
// density only where the density noise reaches the threshold _DensityNoise.x.
void DetailFilterRow(const PassContext& c, const PassRow& row) {
    FilterSetParams p = ReadFilterSet(c, row.width);
    const Texture* mask = c.Tex(kPlacementMask);
    // A mask known to hold only zeros scales every weight by 1 − 0: the same as no mask.
    if (mask && mask->KnownZero()) mask = nullptr;
    const ClearRule clear = ReadClearRule(c);
    // The distance rules get the heightmap's width, or 0 when the filter set has no heightmap.
    const SpawnerDistanceRules distances = ReadDistanceRules(c, p.heightmap ? p.heightmap->Width() : 0);
    const float density = c.Float(kDensity);
    const Vector4 range = c.Vector(kWeightRange);
    const bool thin = c.IsKeywordEnabled("_DENSITYNOISENEEDED");
    const Vector4 thinning = c.Vector(kDensityNoise);
    NoiseParams noise;
    noise.kind = NoiseKind::Simple;
    // A y of 0.5 gives 500; zero or a negative value falls back to 250.
    noise.frequency = thinning.y > 0.0f ? 1000.0f * thinning.y : 250.0f;  // features about 4 m apart
    const float* strength = StrengthRow(p, row);
    const std::size_t n = static_cast<std::size_t>(row.width);
    float* out = ScratchRow(kDensityRow, n);
    bool any = false;
    for (int x = 0; x < row.width; ++x) {
        const Vector2 uv{row.U(x), row.V()};
        float w = strength[x];
        // The following factors only scale the weight, so a cell already at 0 skips their lookups.
        if (w > 0.0f && mask) w *= 1.0f - Saturate(SamplePoint(*mask, uv, WrapMode::Clamp).w);
        if (w > 0.0f) w *= 1.0f - ClearAmount(clear, uv);
        if (w > 0.0f) w *= distances.Weight(uv);
        // The range, inclusive at both ends, tests the weight before density is applied. With a
        // range of 0.5 … 1, a weight of 0.6 passes and a density of 0.5 then gives 0.3, which is
        // kept.
        if (w < range.x || w > range.y) w = 0.0f;
        out[x] = Saturate(w * density);
        any |= out[x] > 0.0f;
    }
    // A row with no density left skips the noise, since thinning can only remove cells.
    if (thin && any) {
        // The density noise a row at a time (the row form gives the per-texel values to the bit).
        float* nx = ScratchRow(kNoiseRow, n);
        float* ny = ScratchRow(kNoiseRow + 1, n);
        float* value = ScratchRow(kNoiseRow + 2, n);
        for (int x = 0; x < row.width; ++x) {
            const Vector2 km = NoiseWorldKm(p.noiseUv, {row.U(x), row.V()});
            nx[x] = km.x;
            ny[x] = km.y;
        }
        EvaluateNoiseRow(noise, nx, ny, row.width, value);
        // Noise is mapped by 0.5 + 0.5 × value before the test: −0.2 becomes 0.4 and is dropped at
        // a threshold of 0.5, while a value equal to the threshold stays.
        for (int x = 0; x < row.width; ++x)
            if (out[x] > 0.0f && Saturate(0.5f + 0.5f * value[x]) < thinning.x) out[x] = 0.0f;
    }
    for (int x = 0; x < row.width; ++x) Write(row, x, {out[x], 0, 0, 1});
}

void CombineDetailRow(const PassContext& c, const PassRow& row) {
    const Texture* a = c.MainTex();
    const Texture* b = c.Tex(kMerge);
    for (int x = 0; x < row.width; ++x) {
        // Taking the larger density makes the result independent of input order, and a missing map
        // counts as 0.
        const float va = LoadSource(a, row, x).x, vb = LoadSource(b, row, x).x;
        Write(row, x, {std::max(va, vb), 0, 0, 1});
    }
}

void ClearFilterRow(const PassContext& c, const PassRow& row) {
    FilterSetParams p = ReadFilterSet(c, row.width);
    const Texture* src = c.MainTex();
    // Adding 0.5 before truncation rounds the float to the nearest layer, so 2.9999 still selects
    // 3.
    const int layer = static_cast<int>(c.Float(kLayerIndex) + 0.5f);
    const float* strength = StrengthRow(p, row);
    for (int x = 0; x < row.width; ++x) {
        const Vector4 old = LoadSource(src, row, x);
        // The clear data occupies the first two channels; the old pair is passed in so that
        // PaintClear can build on it.
        const Vector2 v = PaintClear({old.x, old.y}, strength[x], layer);
        Write(row, x, {v.x, v.y, 0, 1});
    }
}

void OccludeLayerRow(const PassContext& c, const PassRow& row) {
    FilterSetParams p = ReadFilterSet(c, row.width);
    const Texture* src = c.MainTex();
    const Vector4 m = c.Vector(kMask);
    // The keyword tells which kind of map is being written: a weight map, where only w is raised
    // and x, y and z pass through, or a mask with all four channels in use.
    const bool splat = c.IsKeywordEnabled("_ISSPLAT");
    const float* strength = StrengthRow(p, row);
    for (int x = 0; x < row.width; ++x) {
        Vector4 v = LoadSource(src, row, x);
        const float a = strength[x];
        if (splat) {
            // The larger value wins, so occlusion never lowers what is there: an old 0.6 stays
            // against 0.5 × 1, but rises to 0.8 against 0.8 × 1.
            v.w = std::max(v.w, Saturate(m.y * a));
        } else {
            v.x = std::max(v.x, Saturate(m.x * a));
            v.y = std::max(v.y, Saturate(m.y * a));
            v.z = std::max(v.z, Saturate(m.z * a));
            v.w = std::max(v.w, Saturate(m.w * a));
        }
        Write(row, x, v);
    }
}

}  // namespace

bool RegisterScatterKernels(ShaderLibrary& library) {
    bool ok = library.Register(kDetailFilterShader, {{"DetailFilter", DetailFilterRow}});
    // Register stands to the left of && so that it still runs after an earlier failure; ok then
    // reports whether all of them succeeded.
    ok = library.Register(kCombineDetailShader, {{"Combine", CombineDetailRow}}) && ok;
    ok = library.Register(kClearFilterShader, {{"ClearFilter", ClearFilterRow}}) && ok;
    ok = library.Register(kOccludeLayerShader, {{"OccludeLayer", OccludeLayerRow}}) && ok;
    return ok;
}

void EnsureScatterKernels(GpuDevice& gpu) {
    // The detail shader stands for all four, so repeated calls do nothing once it is found. The
    // four must therefore stay registered together.
    if (!gpu.FindShader(kDetailFilterShader)) RegisterScatterKernels(gpu.Shaders());
}

}  // namespace rivlo
