/*
 * Computes the layer and hole pastes one row at a time. Both kernels build a PasteRowGeometry,
 * which gives each texel its stamp uv and falloff. The layer paste decodes the current and the
 * copied texel, translates the copy's layer positions to the tile's, mixes the two by falloff and
 * encodes the result. The hole paste only lowers the solidity that is already there.
 * EnsurePasteKernels has to run before a material of the layer shader is made.
 */
#include "terrain/copy/paste_kernels.hpp"

#include <algorithm>
#include <array>

#include "engine/gpu/row_sampler.hpp"
#include "engine/gpu/sampler.hpp"
#include "terrain/core/falloff_kernels.hpp"
#include "terrain/core/height_pass_rows.hpp"
#include "terrain/core/layer_texel.hpp"
#include "terrain/core/noise_kernels.hpp"
#include "terrain/core/splat_kernels.hpp"

namespace rivlo {

using namespace engine;

namespace {

constexpr PropertyId kTransform = PropertyToId("_Transform");
constexpr PropertyId kNoiseUv = PropertyToId("_NoiseUV");
constexpr PropertyId kChannels = PropertyToId("_Channels");
constexpr PropertyId kOrigIndexMap = PropertyToId("_OrigIndexMap");
constexpr PropertyId kOrigWeightMap = PropertyToId("_OrigWeightMap");
constexpr PropertyId kIndexMap = PropertyToId("_IndexMap");
constexpr PropertyId kWeightMap = PropertyToId("_WeightMap");
constexpr PropertyId kPlacementMask = PropertyToId("_PlacementMask");
constexpr PropertyId kPasteTex = PropertyToId("_PasteTex");

// What a paste row needs besides its maps: where each texel is and how strongly it pastes.
struct PasteRowGeometry {
    UvRow tile;   // cell-centred tile uv
    UvRow stamp;  // stamp uv
    FalloffParams falloff;
    Vector4 noiseUv;
    int x0 = 0, x1 = 0;  // outside [x0, x1) the falloff is 0

    // Members are initialised in the order they are declared, and the body needs stamp and falloff
    // ready. The span starts as the whole row, so shapes other than box and range are evaluated at
    // every texel.
    PasteRowGeometry(const PassContext& c, const PassRow& row)
        : tile(TargetUvRow(row.y, row.width, row.height)),
          stamp(AffineUvRow(c.Matrix(kTransform), row.y, row.width, row.height)),
          falloff(ReadFalloff(c)),
          noiseUv(c.Vector(kNoiseUv)),
          x1(row.width) {
        // Box and range falloffs end at the footprint's edge.
        if (falloff.shape == FalloffShape::Box || falloff.shape == FalloffShape::Range)
            FootprintSpan(stamp, row.width, x0, x1);
    }

    float Falloff(int x) const {
        if (x < x0 || x >= x1) return 0.0f;
        const Vector2 uv = tile.At(x);
        return EvaluateFalloff(falloff, FalloffPoint{stamp.At(x), uv, {0, 0}, NoiseWorldKm(noiseUv, uv)});
    }
};

// Only the upper side is clamped, so x and y must not be negative. Reading x = 600 from a map 512
// wide gives texel 511.
Vector4 LoadClamped(const Texture& t, int x, int y) {
    return t.Load(std::min(x, t.Width() - 1), std::min(y, t.Height() - 1));
}

// Ignores targets the pass does not have and writes only the channels the target has. It steps
// from v.x through the following members, so it relies on x, y, z, w lying in that order.
void Write(const PassRow& row, int x, int target, Vector4 v) {
    if (target >= row.targetCount) return;
    const std::size_t k = static_cast<std::size_t>(target);
    float* o = row.out[k] + static_cast<std::size_t>(x) * static_cast<std::size_t>(row.channels[k]);
    const float* src = &v.x;
    for (int ch = 0; ch < row.channels[k]; ++ch) o[ch] = src[ch];
}

// Layer weights by tile position while two texels are mixed.
struct Mix {
    // Sums are kept by position, and touched lists the positions in use so that the whole array
    // need not be searched. Its room is the base plus all slots of two texels, the most one mix
    // can add.
    std::array<float, kMaxLayerPositions> weight{};
    std::array<int, 2 * (kLayerSlots + 1)> touched{};
    int count = 0;

    void Add(int pos, float w) {
        // Drops the -1 of an untranslatable layer; written as a negated test, the weight check
        // also drops NaN.
        if (pos < 0 || pos >= kMaxLayerPositions || !(w > 0.0f)) return;
        // A position is listed on its first weight only. Adding 0.2 and then 0.3 at position 3
        // gives one entry of 0.5.
        if (weight[static_cast<std::size_t>(pos)] == 0.0f && count < static_cast<int>(touched.size()))
            touched[static_cast<std::size_t>(count++)] = pos;
        weight[static_cast<std::size_t>(pos)] += w;
    }
    // The mixed texel; the codec keeps the heaviest slots.
    LayerTexel Texel(float lock) {
        // Heaviest first, and the lower position first on a tie, so equal weights give the same
        // order on every run.
        std::sort(touched.begin(), touched.begin() + count, [&](int a, int b) {
            const float wa = weight[static_cast<std::size_t>(a)], wb = weight[static_cast<std::size_t>(b)];
            return wa != wb ? wa > wb : a < b;
        });
        LayerTexel t;
        // Position 0 is the base layer and has its own field, so the loop below leaves it out.
        t.base = weight[0];
        t.lock = lock;
        for (int i = 0; i < count; ++i) {
            const int pos = touched[static_cast<std::size_t>(i)];
            if (pos != 0) t.Add(pos, weight[static_cast<std::size_t>(pos)]);
        }
        return t;
    }
};

void PasteSplatRow(const PassContext& c, const PassRow& row) {
    const Texture* origIndex = c.Tex(kOrigIndexMap);
    const Texture* origWeight = c.Tex(kOrigWeightMap);
    const Texture* copyIndex = c.Tex(kIndexMap);
    const Texture* copyWeight = c.Tex(kWeightMap);
    const Texture* mask = c.Tex(kPlacementMask);
    const std::vector<float>* channels = c.FloatArray(kChannels);
    const PasteRowGeometry g(c, row);
    // With channels 3, -1, 0 the copy's layer 0 becomes the tile's layer 3, layer 1 is dropped and
    // layer 2 becomes the base.
    const auto translate = [&](int pos) {
        if (!channels || pos < 0 || pos >= static_cast<int>(channels->size())) return -1;
        return static_cast<int>((*channels)[static_cast<std::size_t>(pos)]);
    };
    // Texels the paste cannot reach pass through: straight from the codes when the current
    // maps are RGBA8 of the target's size (the composer's index and weight maps are).
    const auto direct = [&](const Texture* t) {
        return t && t->Format() == TextureFormat::RGBA8 && t->Width() == row.width && t->Height() == row.height;
    };
    // The copying loop writes exactly two targets of four floats, so any other target layout has
    // to take the general path.
    const bool fast = direct(origIndex) && direct(origWeight) && row.targetCount == 2 && row.channels[0] == 4 &&
                      row.channels[1] == 4;
    if (fast) {
        const std::size_t start = static_cast<std::size_t>(row.y) * static_cast<std::size_t>(row.width) * 4;
        const std::uint8_t* codes[2] = {origIndex->DataU8() + start, origWeight->DataU8() + start};
        for (int k = 0; k < 2; ++k)
            for (int x = 0; x < row.width; ++x) {
                // With a span from 100 to 300, x jumps from 100 to 300 and copying goes on there.
                // For an empty span max leaves x where it is, so no texel is skipped.
                if (x == g.x0) x = std::max(g.x0, g.x1);  // the reachable span is written below
                if (x >= row.width) break;
                for (int ch = 0; ch < 4; ++ch)
                    row.out[static_cast<std::size_t>(k)][4 * x + ch] = DecodeUNorm8(codes[k][4 * x + ch]);
            }
    }
    for (int x = fast ? g.x0 : 0; x < (fast ? g.x1 : row.width); ++x) {
        Vector4 index = origIndex ? LoadClamped(*origIndex, x, row.y) : Vector4{};
        Vector4 weight = origWeight ? LoadClamped(*origWeight, x, row.y) : Vector4{};
        // The current weight map's fourth channel holds the paste back: a falloff of 0.8 over 0.25
        // leaves 0.6. Without both copy maps the strength is 0 and the texel passes through.
        float a = copyIndex && copyWeight ? g.Falloff(x) * (1.0f - std::min(weight.w, 1.0f)) : 0.0f;
        // The mask's second channel reduces it further, so 0.6 under a mask of 0.5 becomes 0.3.
        if (a > 0.0f && mask) a *= 1.0f - SampleBilinearChannel(*mask, g.tile.At(x), 1, WrapMode::Clamp);
        if (a > 0.0f) {
            const Vector2 p = g.stamp.At(x);
            const LayerTexel pasted = DecodeLayerTexel(SamplePoint(*copyIndex, p, WrapMode::Clamp),
                                                       SamplePoint(*copyWeight, p, WrapMode::Clamp));
            // The pasted weights the tile can hold, renormalised over what is kept.
            Mix kept;
            // Two copied layers that lead to the same tile layer are added together here.
            kept.Add(translate(0), pasted.base);
            for (int k = 0; k < pasted.count; ++k)
                kept.Add(translate(pasted.layer[static_cast<std::size_t>(k)]), pasted.weight[static_cast<std::size_t>(k)]);
            float keptTotal = 0.0f;
            for (int i = 0; i < kept.count; ++i) keptTotal += kept.weight[static_cast<std::size_t>(kept.touched[static_cast<std::size_t>(i)])];
            // If the tile has none of the copied layers, the texel stays as it was; this also
            // keeps the division below from dividing by zero.
            if (keptTotal > 0.0f) {
                // A strength above 1 would make the original's share, 1 - a, negative.
                a = std::min(a, 1.0f);
                const LayerTexel orig = DecodeLayerTexel(index, weight);
                Mix mix;
                mix.Add(0, orig.base * (1.0f - a));
                for (int k = 0; k < orig.count; ++k)
                    mix.Add(orig.layer[static_cast<std::size_t>(k)], orig.weight[static_cast<std::size_t>(k)] * (1.0f - a));
                // With copied weights 0.5, 0.3 and 0.2 and the second layer absent, keptTotal is
                // 0.7. At a = 0.6 the other two add about 0.43 and 0.17, and the original keeps a
                // share of 0.4.
                for (int i = 0; i < kept.count; ++i) {
                    const int pos = kept.touched[static_cast<std::size_t>(i)];
                    mix.Add(pos, kept.weight[static_cast<std::size_t>(pos)] / keptTotal * a);
                }
                // The lock comes from the tile's own texel, so the paste does not replace it with
                // the copy's.
                EncodeLayerTexel(mix.Texel(orig.lock), index, weight);
            }
        }
        Write(row, x, 0, index);
        Write(row, x, 1, weight);
    }
}

}  // namespace

// Channel 0 is 1 for solid ground and 0 for a hole; without a source map the ground counts as
// solid.
void HolePasteRow(const PassContext& c, const PassRow& row) {
    const Texture* src = c.MainTex();
    const Texture* paste = c.Tex(kPasteTex);
    const PasteRowGeometry g(c, row);
    for (int x = 0; x < row.width; ++x) {
        const float solid = src ? src->LoadChannel(std::min(x, src->Width() - 1), std::min(row.y, src->Height() - 1), 0) : 1.0f;
        float out = solid;
        if (paste) {
            const float f = g.Falloff(x);
            // Fades from solid to the copy's value by the falloff: a hole of 0 at 0.75 gives 0.25.
            // The minimum means a paste can open ground but never closes a hole already there.
            if (f > 0.0f) out = std::min(solid, 1.0f + (SampleChannel(*paste, g.stamp.At(x), 0) - 1.0f) * f);
        }
        Write(row, x, 0, {out, 0, 0, 1});
    }
}

bool RegisterPasteKernels(ShaderLibrary& library) {
    return library.Register(kPasteSplatShader, {{"PasteSplat", PasteSplatRow}});
}

// The lookup makes repeated calls harmless, as the shader is registered only when it is not found.
// HolePasteRow is not registered here.
void EnsurePasteKernels(GpuDevice& gpu) {
    EnsureSplatKernels(gpu);
    if (!gpu.FindShader(kPasteSplatShader)) RegisterPasteKernels(gpu.Shaders());
}

}  // namespace rivlo
