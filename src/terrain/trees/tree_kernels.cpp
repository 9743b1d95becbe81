/*
 * Computes the tree passes on the CPU. VegetationFilterRow turns texel numbers into candidates
 * with a position, weight, prototype and scales; PositionToMask marks those of positive weight; a
 * distance field built from such marks then steers TreeHeightModRow and TreeSplatModRow, which
 * change the ground and its layers around the trees. Nothing is kept between calls: parameters are
 * read from the context again, and random values come from hashing candidate number and seed, so
 * rows give the same result in any order. RegisterTreeKernels must run before the shaders are
 * looked up by name.
 */
#include "terrain/trees/tree_kernels.hpp"

#include <algorithm>
#include <cmath>

#include "engine/gpu/sampler.hpp"
#include "terrain/core/filter_evaluator.hpp"
#include "terrain/core/layer_texel.hpp"
#include "terrain/core/scatter_rules.hpp"
#include "terrain/trees/spawner_fields.hpp"
#include "terrain/trees/tree_stamp.hpp"

namespace rivlo {

using namespace engine;

namespace {

// The ids are worked out at compile time, so the row functions look up no strings. The names are a
// contract with the code that fills the materials: a name changed on one side only leaves the
// kernel reading a property nobody set.
constexpr PropertyId kRandomTex = PropertyToId("_RandomTex");
constexpr PropertyId kDisc = PropertyToId("_Disc");
constexpr PropertyId kDiscStrength = PropertyToId("_DiscStrength");
constexpr PropertyId kInstanceCount = PropertyToId("_InstanceCount");
constexpr PropertyId kClearLayer = PropertyToId("_ClearLayer");
constexpr PropertyId kClearMask = PropertyToId("_ClearMask");
constexpr PropertyId kMinHeight = PropertyToId("_MinHeight");
constexpr PropertyId kTotalWeights = PropertyToId("_TotalWeights");
constexpr PropertyId kHeightOffset = PropertyToId("_HeightOffset");
constexpr PropertyId kPlacementMask = PropertyToId("_PlacementMask");
constexpr PropertyId kTerrainPixelCount = PropertyToId("_TerrainPixelCount");
constexpr PropertyId kSeed = PropertyToId("_Seed");
constexpr PropertyId kRandomizations = PropertyToId("_Randomizations");
constexpr PropertyId kMaskSize = PropertyToId("_MaskSize");
constexpr PropertyId kRealHeight = PropertyToId("_RealHeight");
constexpr PropertyId kTreeSdf = PropertyToId("_TreeSDF");
constexpr PropertyId kAmount = PropertyToId("_Amount");
constexpr PropertyId kWidth = PropertyToId("_Width");
constexpr PropertyId kIndex = PropertyToId("_Index");
constexpr PropertyId kIndexMap = PropertyToId("_IndexMap");
constexpr PropertyId kWeightMap = PropertyToId("_WeightMap");
constexpr PropertyId kResult = PropertyToId("_Result");
constexpr PropertyId kPositions = PropertyToId("_Positions");
constexpr PropertyId kResultWidth = PropertyToId("_Result_Width");
constexpr PropertyId kResultHeight = PropertyToId("_Result_Height");

constexpr float kTwoPi = 6.28318530717958647692f;

float Saturate(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// A well-mixed 32-bit hash of a candidate and the seed, which picks random-texture texels.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b) {
    // The products wrap modulo 2^32, which is well defined for unsigned values. The constant added
    // to b keeps candidate 0 with seed 0 from hashing to 0, since the steps below would leave a
    // zero unchanged.
    std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Four random values of candidate i, set k: a random-texture texel chosen by the hash, its
// values shifted by the hash's spare bits so that texels repeat no pattern.
Vector4 Draws(const Texture* rnd, std::uint32_t i, std::uint32_t k, std::uint32_t seed) {
    // Four consecutive keys belong to a candidate, so k must stay within 0 … 3 or it would share
    // draws with the next candidate. Bits 0–5 and 6–11 of the hash choose the texel, which expects
    // a 64 × 64 texture, and the top 12 bits make the shift: 2048 gives 0.5, turning a stored 0.7
    // into 0.2. Without a texture the shift alone supplies the values.
    const std::uint32_t h = Mix(i * 4u + k, seed);
    const Vector4 t = rnd ? rnd->Load(static_cast<int>(h & 63u), static_cast<int>((h >> 6) & 63u)) : Vector4{};
    const float shift = static_cast<float>(h >> 20) * (1.0f / 4096.0f);
    auto frac = [](float v) { return v - std::floor(v); };
    return {frac(t.x + shift), frac(t.y + shift * 3.0f), frac(t.z + shift * 5.0f), frac(t.w + shift * 7.0f)};
}

// Maps 0 … 1 onto the centres of the first and last texels, because the outer height samples lie
// on the tile's edges. With 513 texels, 0 samples at 0.5 / 513 and 1 at 512.5 / 513; using uv
// directly would shift heights by up to half a texel. A missing map counts as height 0.
float StoredHeight(const Texture* heightmap, Vector2 uv) {
    if (!heightmap) return 0.0f;
    const float w = static_cast<float>(heightmap->Width()), h = static_cast<float>(heightmap->Height());
    return SampleBilinearChannel(*heightmap, {(uv.x * (w - 1.0f) + 0.5f) / w, (uv.y * (h - 1.0f) + 0.5f) / h}, 0,
                                 WrapMode::Clamp);
}

// The clamp matters at uv 1, which candidates can reach: with 512 texels it would give index 512,
// one past the end. A missing texture reads as zeros.
Vector4 NearestTexel(const Texture* t, Vector2 uv) {
    if (!t) return {};
    const int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(t->Width())), 0, t->Width() - 1);
    const int y = std::clamp(static_cast<int>(uv.y * static_cast<float>(t->Height())), 0, t->Height() - 1);
    return t->Load(x, y);
}

// Where candidate i of n sits in the tile: the candidates fill a grid of ⌈√n⌉ columns row by row
// (the last row spread over its own count), each one placed inside its cell by the pattern.
Vector2 CandidatePosition(const Texture& disc, int i, int n, float strength, Vector2 shift) {
    // For n = 10 this gives 4 columns and 3 rows; rows 0 and 1 hold four candidates and the last
    // holds 10 − 8 = 2, whose cells are therefore half the tile wide. Needs 0 ≤ i < n. When n
    // divides evenly, the remainder is never used as a divisor, because then all rows count as
    // full.
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))));
    const int rows = (n + columns - 1) / columns;
    const int row = i / columns, column = i % columns;
    const int inRow = row < n / columns ? columns : n - (n / columns) * columns;
    // The pattern repeats across the grid by the modulo, so the shift must not be negative.
    // Strength 0 puts the candidate at its cell's centre and 1 takes the pattern's offset whole;
    // the clamp keeps stronger settings from pushing it into a neighbouring cell.
    const int dx = (column + static_cast<int>(shift.x)) % disc.Width();
    const int dy = (row + static_cast<int>(shift.y)) % disc.Height();
    const Vector4 o = disc.Load(dx, dy);
    const float ox = Saturate(0.5f + (o.x - 0.5f) * strength), oy = Saturate(0.5f + (o.y - 0.5f) * strength);
    return {std::min((static_cast<float>(column) + ox) / static_cast<float>(inRow), 1.0f),
            std::min((static_cast<float>(row) + oy) / static_cast<float>(rows), 1.0f)};
}

// The parameters of one row, read once and then shared by its candidates. The pointers are
// borrowed from the pass context. Stored heights times realHeight give real heights; minHeight
// stays in real units and is compared after that multiplication.
struct VegetationParams {
    FilterSetParams filters;
    SpawnerDistanceRules rules;
    const Texture* disc = nullptr;
    const Texture* randomTex = nullptr;
    const Texture* clearMask = nullptr;
    const Texture* placementMask = nullptr;
    const GraphicsBuffer* randomizations = nullptr;
    int instanceCount = 0;
    int clearLayer = 0;
    float discStrength = 1;
    float minHeight = 0;
    float totalWeights = 0;
    float heightOffset = 0;  // stored-height units
    float realHeight = 1;
    std::uint32_t seed = 0;
    Vector2 discShift;
};

VegetationParams ReadVegetation(const PassContext& c, int width) {
    VegetationParams v;
    v.filters = ReadFilterSet(c, width);
    // Trees honour the tree channel (B) of the occlusion mask, not the texture channel.
    v.placementMask = v.filters.placementMask;
    // The mask is moved out rather than copied, so that EvaluateFilterSet does not weaken the
    // weight by it as well.
    v.filters.placementMask = nullptr;
    // The last argument is the number of mask texels per height-map texel, for the distance rules
    // arrive in height-map texels while the field counts mask texels: a 512 mask over a 1024
    // height map gives 0.5. The fallbacks prevent a division by zero.
    const float hmWidth = static_cast<float>(std::max(1, c.Int(kTerrainPixelCount)));
    const float maskSize = c.Float(kMaskSize) > 0 ? c.Float(kMaskSize) : 512.0f;
    v.rules = ReadSpawnerDistanceRules(c, maskSize, maskSize / hmWidth);
    v.disc = c.Tex(kDisc);
    v.randomTex = c.Tex(kRandomTex);
    v.clearMask = c.Tex(kClearMask);
    v.randomizations = c.Buffer(kRandomizations);
    v.instanceCount = c.Int(kInstanceCount);
    v.clearLayer = static_cast<int>(std::lround(c.Float(kClearLayer)));
    v.discStrength = c.Float(kDiscStrength);
    v.minHeight = c.Float(kMinHeight);
    v.totalWeights = c.Float(kTotalWeights);
    // A stored height of 1 stands for twice the terrain's height, so with a terrain height of 600
    // an offset of 3 becomes 3 / 1200 = 0.0025. The lower bound keeps the divisions by realHeight
    // finite.
    v.realHeight = std::max(2.0f * v.filters.terrainSize.y, 1e-6f);
    v.heightOffset = c.Float(kHeightOffset) / v.realHeight;
    v.seed = static_cast<std::uint32_t>(std::max(0.0f, c.Float(kSeed)));
    // The seed also moves the start of the pattern, so that stamps with different seeds need not
    // show the same arrangement. Seed 130 reads texel (2, 2). A value of 1 would give a shift of
    // the full width, which the modulo in CandidatePosition brings back to 0.
    if (v.randomTex && v.disc) {
        const Vector4 s = v.randomTex->Load(static_cast<int>(v.seed % 64u), static_cast<int>((v.seed / 64u) % 64u));
        v.discShift = {std::floor(s.x * static_cast<float>(v.disc->Width())),
                       std::floor(s.y * static_cast<float>(v.disc->Height()))};
    }
    return v;
}

// The prototype the first draw picks, weights (w + 1) out of the total.
int PickPrototype(const VegetationParams& v, float draw, int count) {
    // With weights 0 and 2 the shares are 1 and 3 of a total of 4: a draw of 0.2 gives 0.8 and
    // picks the first, 0.5 gives 2 and picks the second. The added 1 leaves a prototype of weight
    // 0 a small share. _TotalWeights has to be the same sum over the same records, or the last
    // prototype gains or loses share; it also catches a draw lost to rounding.
    float r = draw * v.totalWeights, acc = 0.0f;
    for (int k = 0; k < count; ++k) {
        acc += v.randomizations->Get<TreeStamp::Randomization>(k).weight + 1.0f;
        if (r < acc) return k;
    }
    return count - 1;
}

// Fills both outputs for one candidate. Rejection is expressed by weight 0 alone, which
// PositionToMask skips, so later steps may set w to 0 and still let the rest be computed.
void VegetationCandidate(const VegetationParams& v, int i, Vector4& placement, Vector4& randoms) {
    placement = {};
    randoms = {};
    const int prototypes = v.randomizations ? v.randomizations->Count() : 0;
    // Texels past the instance count, a missing pattern and an empty prototype list end here with
    // zeros, which also protects the grid and prototype arithmetic below from a count of 0.
    if (i >= v.instanceCount || !v.disc || prototypes == 0) return;
    const Vector2 uv = CandidatePosition(*v.disc, i, v.instanceCount, v.discStrength, v.discShift);
    const float h = StoredHeight(v.filters.heightmap, uv);
    const auto ui = static_cast<std::uint32_t>(i);
    const Vector4 r0 = Draws(v.randomTex, ui, 0, v.seed), r1 = Draws(v.randomTex, ui, 1, v.seed);
    const int k = PickPrototype(v, r0.x, prototypes);
    const TreeStamp::Randomization rule = v.randomizations->Get<TreeStamp::Randomization>(k);

    // The filter strength is kept apart from w because the scales below follow the filters alone;
    // clearing, occlusion and distance rules thin the trees without shrinking the ones that
    // remain.
    const float strength = EvaluateFilterSet(v.filters, uv);
    float w = strength;
    w *= 1.0f - ClearAmount(ClearRule{v.clearMask, v.clearLayer}, uv);
    if (v.placementMask) w *= 1.0f - Saturate(NearestTexel(v.placementMask, uv).z);
    w *= v.rules.Weight(uv);
    if (h * v.realHeight < v.minHeight) w = 0.0f;
    // Both ends of the weight range are accepted. A disabled prototype still takes part in the
    // pick, so its share of the candidates stays empty instead of going to the others.
    if (rule.disabled() || w < rule.weightRange.x || w > rule.weightRange.y) w = 0.0f;
    // Draws lie in 0 … 1 with 1 excluded, so weight 1 keeps a candidate for certain and 0.3 keeps
    // about three in ten. Survivors keep their weight as it was.
    if (rule.densityByWeight() && !(r0.y < w)) w = 0.0f;

    // A locked scale reuses the height's draw, so both sit at the same fraction of their ranges:
    // for ranges 1 … 2 and 0.5 … 1.5, a draw of 0.5 gives height 1.5 and width 1. Without random
    // scaling the lower ends are used.
    float hs = rule.randomScale() ? Lerp(rule.scaleHeightRange.x, rule.scaleHeightRange.y, r0.z) : rule.scaleHeightRange.x;
    const float wt = rule.lockScaleWidthHeight() ? r0.z : r0.w;
    float ws = rule.randomScale() ? Lerp(rule.scaleWidthRange.x, rule.scaleWidthRange.y, wt) : rule.scaleWidthRange.x;
    // At strength 0.5 a boundary multiplier of 0.6 gives 0.6 + 0.4 · 0.5 = 0.8; mapping the weight
    // to the scale as well halves that to 0.4.
    float scale = Lerp(rule.scaleMultiplierAtBoundaries, 1.0f, Saturate(strength));
    if (rule.mapWeightToScale()) scale *= Saturate(strength);
    const FilterBandParams& heightFilter = v.filters.filters[static_cast<std::size_t>(FilterInput::Height)];
    if (rule.mapHeightFilterToScale() && heightFilter.enabled) scale *= FilterBand(heightFilter, h);
    hs *= scale;
    ws *= scale;
    const float rotation = rule.randomRotation() ? r1.x * kTwoPi : 0.0f;

    // The height offset allows for the ground that TreeHeightModRow raises later: candidates are
    // sampled before that pass, and TreeStamp hands the same amount to both. Leaving it out would
    // leave trees buried in their own mounds.
    placement = {uv.x, h + v.heightOffset - rule.sink / v.realHeight, uv.y, w};
    randoms = {static_cast<float>(k), hs, ws, rotation};
}

// The candidate number comes from the row's width, so the target width decides the layout. Texels
// without a candidate are written as zeros too, leaving no stale values in the targets.
void VegetationFilterRow(const PassContext& c, const PassRow& row) {
    const VegetationParams v = ReadVegetation(c, row.width);
    for (int x = 0; x < row.width; ++x) {
        Vector4 out[2];
        VegetationCandidate(v, row.y * row.width + x, out[0], out[1]);
        for (int t = 0; t < row.targetCount && t < 2; ++t) {
            float* o = row.out[static_cast<std::size_t>(t)] + static_cast<std::size_t>(x) * static_cast<std::size_t>(row.channels[static_cast<std::size_t>(t)]);
            // Reads the vector as four consecutive floats, so a target may have at most four
            // channels.
            const float* src = &out[t].x;
            for (int ch = 0; ch < row.channels[static_cast<std::size_t>(t)]; ++ch) o[ch] = src[ch];
        }
    }
}

// One thread marks every candidate: scattered writes from many threads could meet on a texel.
void PositionToMask(const ComputeContext& c, int y, int z, int x0, int) {
    if (y != 0 || z != 0 || x0 != 0) return;
    Texture* result = c.Tex(kResult);
    const Texture* positions = c.Tex(kPositions);
    if (!result || !positions) return;
    // The sizes passed in are limited to the real texture, so the clamped coordinates below cannot
    // leave it.
    const int w = std::min(c.Int(kResultWidth), result->Width()), h = std::min(c.Int(kResultHeight), result->Height());
    const bool r8 = c.IsKeywordEnabled("_R8");
    for (int py = 0; py < positions->Height(); ++py)
        for (int px = 0; px < positions->Width(); ++px) {
            const Vector4 p = positions->Load(px, py);
            // Written as a negation so that a weight that is not a number is skipped along with
            // zero.
            if (!(p.w > 0.0f)) continue;
            const int mx = std::clamp(static_cast<int>(p.x * static_cast<float>(w)), 0, w - 1);
            const int my = std::clamp(static_cast<int>(p.z * static_cast<float>(h)), 0, h - 1);
            if (r8) {
                result->StoreChannel(mx, my, 0, 1.0f);
            } else {
                // The texel is read back first because R and G hold the height and texture locks
                // that the two effect passes use; just B may change.
                Vector4 m = result->Load(mx, my);
                m.z = 1.0f;
                result->Store(mx, my, m);
            }
        }
}

float MaskSizeOf(const PassContext& c) { return c.Float(kMaskSize) > 0 ? c.Float(kMaskSize) : 512.0f; }

// Adds the mound around each tree to a copy of the height map. The amount is divided by the real
// height to match the stored values, and a negative amount digs instead. Without a field the
// heights pass through unchanged.
void TreeHeightModRow(const PassContext& c, const PassRow& row) {
    const Texture* src = c.MainTex();
    const Texture* field = c.Tex(kTreeSdf);
    const Texture* mask = c.Tex(kPlacementMask);
    const float maskSize = MaskSizeOf(c);
    const float realHeight = std::max(c.Float(kRealHeight), 1e-6f);
    const float amount = c.Float(kAmount) / realHeight;
    // _Width is in height-map texels; the field counts mask texels.
    const float width = c.Float(kWidth) * maskSize / static_cast<float>(std::max(1, row.width));
    // Dividing by the last index puts the outer texels at exactly 0 and 1, the same edge-to-edge
    // mapping as StoredHeight.
    const float last = static_cast<float>(std::max(1, row.width - 1)), lastY = static_cast<float>(std::max(1, row.height - 1));
    for (int x = 0; x < row.width; ++x) {
        const float old = src ? src->LoadChannel(std::min(x, src->Width() - 1), std::min(row.y, src->Height() - 1), 0) : 0.0f;
        const Vector2 uv{static_cast<float>(x) / last, static_cast<float>(row.y) / lastY};
        float add = field ? amount * TreeEffectFalloff(FieldDistance(field, maskSize, uv, true), width) : 0.0f;
        if (mask && add != 0.0f) add *= 1.0f - Saturate(NearestTexel(mask, uv).x);
        float* o = row.out[0] + static_cast<std::size_t>(x) * static_cast<std::size_t>(row.channels[0]);
        o[0] = old + add;
        for (int ch = 1; ch < row.channels[0]; ++ch) o[ch] = ch == 3 ? 1.0f : 0.0f;
    }
}

// Paints one layer around the trees and writes both maps in full, painted or not, because the
// caller copies the results over the whole originals.
void TreeSplatModRow(const PassContext& c, const PassRow& row) {
    const Texture* field = c.Tex(kTreeSdf);
    const Texture* index = c.Tex(kIndexMap);
    const Texture* weight = c.Tex(kWeightMap);
    const Texture* mask = c.Tex(kPlacementMask);
    const bool filtered = c.IsKeywordEnabled("_APPLYFILTER");
    FilterSetParams filters;
    if (filtered) {
        filters = ReadFilterSet(c, row.width);
        // The texture lock is applied separately below from the mask's G channel, so the filter
        // set must not apply a mask of its own.
        filters.placementMask = nullptr;
    }
    const float maskSize = MaskSizeOf(c);
    const float width = c.Float(kWidth) * maskSize / static_cast<float>(std::max(1, row.width));
    const float amount = c.Float(kAmount);
    const int channel = static_cast<int>(std::lround(c.Float(kIndex)));
    for (int x = 0; x < row.width; ++x) {
        Vector4 iv = index ? index->Load(std::min(x, index->Width() - 1), std::min(row.y, index->Height() - 1)) : Vector4{};
        Vector4 wv = weight ? weight->Load(std::min(x, weight->Width() - 1), std::min(row.y, weight->Height() - 1)) : Vector4{};
        const Vector2 uv{row.U(x), row.V()};
        float a = field ? amount * TreeEffectFalloff(FieldDistance(field, maskSize, uv, true), width) : 0.0f;
        if (a > 0.0f && filtered) a *= EvaluateFilterSet(filters, uv);
        if (a > 0.0f && mask) a *= 1.0f - Saturate(NearestTexel(mask, uv).y);
        // The weight map's fourth component is the share already locked. A paint strength of 0.8
        // under a mask value of 0.5 falls to 0.4, and a lock of 0.25 leaves 0.3.
        a *= 1.0f - std::min(wv.w, 1.0f);
        // Unpainted texels skip decoding and encoding, so their stored values pass through
        // untouched.
        if (a > 0.0f) {
            LayerTexel t = DecodeLayerTexel(iv, wv);
            t.Paint(channel, Saturate(a));
            EncodeLayerTexel(t, iv, wv);
        }
        const Vector4 out[2] = {iv, wv};
        for (int k = 0; k < row.targetCount && k < 2; ++k) {
            float* o = row.out[static_cast<std::size_t>(k)] + static_cast<std::size_t>(x) * static_cast<std::size_t>(row.channels[static_cast<std::size_t>(k)]);
            const float* s = &out[k].x;
            for (int ch = 0; ch < row.channels[static_cast<std::size_t>(k)]; ++ch) o[ch] = s[ch];
        }
    }
}

}  // namespace

float TreeEffectFalloff(float distance, float width) {
    // Also keeps the division below from a zero range. For width 10 the core ends at 4; distance 7
    // gives t = 0.5 and a result of 1 − 0.25 · 2 = 0.5.
    if (!(width > 0.0f)) return distance <= 0.0f ? 1.0f : 0.0f;
    const float core = 0.4f * width;
    if (distance <= core) return 1.0f;
    if (distance >= width) return 0.0f;
    const float t = (distance - core) / (width - core);
    return 1.0f - t * t * (3.0f - 2.0f * t);
}

// The call stands before "&& ok", so a failed registration does not stop the following ones from
// being tried.
bool RegisterTreeKernels(ShaderLibrary& library) {
    bool ok = library.Register(kVegetationFilterShader, {{"VegetationFilter", VegetationFilterRow}});
    ok = library.Register(kTreeHeightModShader, {{"TreeHeightMod", TreeHeightModRow}}) && ok;
    ok = library.Register(kTreeSplatModShader, {{"TreeSplatMod", TreeSplatModRow}}) && ok;
    ok = library.RegisterCompute(kPositionToOcclusionMaskCompute,
                                 {{"CSMain", {kCandidateRowWidth, 1, 1}, {}, PositionToMask}}) &&
         ok;
    return ok;
}

// The vegetation shader stands for the whole group, which is registered together, so repeated
// calls cost one lookup. Failure shows up at the callers as a shader or material that cannot be
// obtained.
void EnsureTreeKernels(GpuDevice& gpu) {
    if (!gpu.FindShader(kVegetationFilterShader)) RegisterTreeKernels(gpu.Shaders());
}

}  // namespace rivlo
