#include "terrain/core/splat_kernels.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gpu/row_sampler.hpp"
#include "engine/gpu/sampler.hpp"
#include "terrain/core/filter_evaluator.hpp"
#include "terrain/core/kernel_scratch.hpp"
#include "terrain/core/layer_texel.hpp"
#include "terrain/core/splat_stamps.hpp"
#include "terrain/copy/paste_kernels.hpp"

namespace rivlo {

using namespace engine;

namespace {

constexpr PropertyId kChannel = PropertyToId("_Channel");
constexpr PropertyId kIndexMap = PropertyToId("_IndexMap");
constexpr PropertyId kWeightMap = PropertyToId("_WeightMap");
constexpr PropertyId kTerrainIndex = PropertyToId("_TerrainIndex");
constexpr PropertyId kTerrainWeight = PropertyToId("_TerrainWeight");
constexpr PropertyId kNeighborIndex = PropertyToId("_NeighborIndex");
constexpr PropertyId kNeighborWeight = PropertyToId("_NeighborWeight");
constexpr PropertyId kMapping = PropertyToId("_Mapping");
constexpr PropertyId kWidth = PropertyToId("_Width");
constexpr PropertyId kHeight = PropertyToId("_Height");
constexpr PropertyId kResults[kMaxAlphaTextures] = {
    PropertyToId("_Result0"), PropertyToId("_Result1"), PropertyToId("_Result2"), PropertyToId("_Result3"),
    PropertyToId("_Result4"), PropertyToId("_Result5"), PropertyToId("_Result6"), PropertyToId("_Result7")};

// The filter evaluator uses scratch rows 0 .. 3 and 9 .. 11.
constexpr int kStrengthRow = 4;

Vector4 LoadOrZero(const Texture* t, int x, int y) {
    if (!t) return {};
    return t->Load(std::min(x, t->Width() - 1), std::min(y, t->Height() - 1));
}

// Row y of a map as Vector4s, x clamped to the map as LoadOrZero clamps it: whole channel rows
// where the map is as wide as the target, texel loads otherwise.
const Vector4* TexelRowOrZero(const Texture* t, int y, int width, int slot) {
    thread_local std::array<std::vector<Vector4>, 2> rows;  // grown once, like the scratch rows
    std::vector<Vector4>& r = rows[static_cast<std::size_t>(slot)];
    if (r.size() < static_cast<std::size_t>(width)) r.resize(static_cast<std::size_t>(width));
    Vector4* row = r.data();
    if (!t) {
        std::fill(row, row + width, Vector4{});
        return row;
    }
    if (t->Width() != width) {
        for (int x = 0; x < width; ++x) row[x] = LoadOrZero(t, x, y);
        return row;
    }
    engine::LoadTexelRow(*t, std::min(y, t->Height() - 1), row);
    return row;
}

// Target 0 the next index map, target 1 the next weight map: the source texel with the
// stamp's strength painted onto layer _Channel, scaled by what the texture lock leaves.
void SplatFilterRow(const PassContext& c, const PassRow& row) {
    const FilterSetParams p = ReadFilterSet(c, row.width);
    const int channel = static_cast<int>(c.Float(kChannel) + 0.5f);
    float* strength = ScratchRow(kStrengthRow, static_cast<std::size_t>(row.width));
    EvaluateFilterSetRow(p, row.y, row.width, row.height, strength);
    const Vector4* indexRow = TexelRowOrZero(p.indexMap, row.y, row.width, 0);
    const Vector4* weightRow = TexelRowOrZero(p.weightMap, row.y, row.width, 1);
    for (int x = 0; x < row.width; ++x) {
        Vector4 index = indexRow[x], weight = weightRow[x];
        const float a = strength[x] * (1.0f - std::min(weight.w, 1.0f));
        // Where the stamp does nothing the texel passes through as it is.
        PaintLayerTexel(channel, a, index, weight);
        const Vector4 out[2] = {index, weight};
        for (int k = 0; k < row.targetCount && k < 2; ++k) {
            float* o = row.out[static_cast<std::size_t>(k)] + static_cast<std::size_t>(x) * row.channels[static_cast<std::size_t>(k)];
            const float* src = &out[k].x;
            for (int ch = 0; ch < row.channels[static_cast<std::size_t>(k)]; ++ch) o[ch] = src[ch];
        }
    }
}

// The hole map scaled by what the stamp leaves solid: dest = src · (1 − a); a copy's paste
// ("_COPYPASTE") has its own row.
void HoleStampRow(const PassContext& c, const PassRow& row) {
    if (c.IsKeywordEnabled(kCopyPasteKeyword)) return HolePasteRow(c, row);
    const FilterSetParams p = ReadFilterSet(c, row.width);
    const Texture* src = c.MainTex();
    float* strength = ScratchRow(kStrengthRow, static_cast<std::size_t>(row.width));
    EvaluateFilterSetRow(p, row.y, row.width, row.height, strength);
    for (int x = 0; x < row.width; ++x) {
        const float solid = src ? src->LoadChannel(std::min(x, src->Width() - 1), std::min(row.y, src->Height() - 1), 0) : 1.0f;
        const float a = strength[x];
        float* o = row.out[0] + static_cast<std::size_t>(x) * row.channels[0];
        o[0] = solid * (1.0f - a);
        for (int ch = 1; ch < row.channels[0]; ++ch) o[ch] = ch == 3 ? 1.0f : 0.0f;
    }
}

constexpr std::array<std::string_view, kMaxAlphaTextures + 1> kCountKeywords = {
    "", "", "_COUNT_2", "_COUNT_3", "_COUNT_4", "_COUNT_5", "_COUNT_6", "_COUNT_7", "_COUNT_8"};

// Threads of one row: each texel's layer weights into the results, layer 4i + c in channel c
// of result i, normalised to sum 1. The maps are read a row at a time and each result is
// stored as one span, with the same quantisation a texel store does.
void RasterRow(const ComputeContext& c, int y, int, int x0, int x1) {
    const Texture* index = c.Tex(kIndexMap);
    const Texture* weight = c.Tex(kWeightMap);
    int count = 1;
    for (int n = kMaxAlphaTextures; n > 1; --n)
        if (c.IsKeywordEnabled(kCountKeywords[static_cast<std::size_t>(n)])) {
            count = n;
            break;
        }
    std::array<Texture*, kMaxAlphaTextures> results{};
    for (int i = 0; i < count; ++i) results[static_cast<std::size_t>(i)] = c.Tex(kResults[i]);
    Texture* first = results[0];
    if (!first) return;
    if (y >= first->Height()) return;
    const int width = std::min(x1, first->Width());
    if (x0 >= width) return;
    const Vector4* indexRow = TexelRowOrZero(index, y, width, 0);
    const Vector4* weightRow = TexelRowOrZero(weight, y, width, 1);
    // Each texel's normalised weights by position (WeightOf of every position the results
    // hold), then each result's span.
    const int positions = 4 * count;
    thread_local std::vector<float> alphas;  // grown once, like the scratch rows
    thread_local std::vector<float> packed;
    const std::size_t n = static_cast<std::size_t>(width);
    if (alphas.size() < n * static_cast<std::size_t>(positions)) alphas.resize(n * static_cast<std::size_t>(positions));
    if (packed.size() < n * 4) packed.resize(n * 4);
    for (int x = x0; x < width; ++x) {
        const LayerTexel t = DecodeLayerTexel(indexRow[x], weightRow[x]);
        const float total = t.Total();
        const float scale = total > 0.0f ? 1.0f / total : 0.0f;
        float* a = alphas.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(positions);
        std::fill(a, a + positions, 0.0f);
        a[0] = t.base * scale;
        // WeightOf takes the first slot naming a position, and position 0 is always the base.
        for (int k = t.count - 1; k >= 0; --k)
            if (const int pos = t.layer[static_cast<std::size_t>(k)]; pos > 0 && pos < positions)
                a[pos] = t.weight[static_cast<std::size_t>(k)] * scale;
    }
    for (int i = 0; i < count; ++i) {
        Texture* r = results[static_cast<std::size_t>(i)];
        if (!r || y >= r->Height()) continue;
        const int end = std::min(width, r->Width());
        if (x0 >= end) continue;
        const int channels = r->Channels();
        float* out = packed.data();
        for (int x = x0; x < end; ++x) {
            const float* a = alphas.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(positions) + 4 * i;
            for (int ch = 0; ch < channels; ++ch) *out++ = a[ch];
        }
        r->StoreSpan(x0, y, end - x0, packed.data());
    }
}

// Thread i pulls edge texel i of the neighbour into the current tile, its layer positions
// translated through _Mapping (a position the tile lacks is dropped and the rest keep the sum).
template <bool across>
void PullEdge(const ComputeContext& c, int x0, int x1, bool fromLast) {
    Texture* ti = c.Tex(kTerrainIndex);
    Texture* tw = c.Tex(kTerrainWeight);
    const Texture* ni = c.Tex(kNeighborIndex);
    const Texture* nw = c.Tex(kNeighborWeight);
    const GraphicsBuffer* mapping = c.Buffer(kMapping);
    if (!ti || !tw || !ni || !nw || !mapping || mapping->Stride() != 4) return;
    const int w = c.Int(kWidth), h = c.Int(kHeight);
    const int last = across ? h : w;
    const int limit = std::min({last, across ? ti->Height() - 1 : ti->Width() - 1, across ? ni->Height() - 1 : ni->Width() - 1});
    // The tile's border line and the neighbour's matching one.
    const int tLine = fromLast ? 0 : (across ? w : h);
    const int nLine = fromLast ? (across ? w : h) : 0;
    if (tLine >= (across ? ti->Width() : ti->Height()) || nLine >= (across ? ni->Width() : ni->Height())) return;
    for (int i = x0; i < x1 && i <= limit; ++i) {
        const int nx = across ? nLine : i, ny = across ? i : nLine;
        const int tx = across ? tLine : i, ty = across ? i : tLine;
        const LayerTexel n = DecodeLayerTexel(ni->Load(nx, ny), nw->Load(nx, ny));
        LayerTexel t;
        t.base = 0.0f;
        t.lock = n.lock;
        const auto remap = [&](int pos) {
            if (pos < 0 || pos >= mapping->Count()) return -1;
            return static_cast<int>(mapping->Get<float>(pos));
        };
        t.Add(remap(0), n.base);
        for (int k = 0; k < n.count; ++k) t.Add(remap(n.layer[static_cast<std::size_t>(k)]), n.weight[static_cast<std::size_t>(k)]);
        Vector4 index, weight;
        EncodeLayerTexel(t, index, weight);
        ti->Store(tx, ty, index);
        tw->Store(tx, ty, weight);
    }
}

}  // namespace

bool RegisterSplatKernels(ShaderLibrary& library) {
    bool ok = library.Register(kSplatFilterShader, {{"SplatFilter", SplatFilterRow}});
    ok = library.Register(kHoleStampShader, {{"HoleStamp", HoleStampRow}}) && ok;
    ok = library.RegisterCompute(kRasterToTerrainCompute,
                                 {{"CSMain", {kRasterThreads, kRasterThreads, 1}, {},
                                   [](const ComputeContext& c, int y, int z, int x0, int x1) { RasterRow(c, y, z, x0, x1); }}}) &&
         ok;
    const ThreadGroupSize seam{kAlphaSeamThreads, 1, 1};
    // Left: column 0 from the neighbour's last column; right: the last column from the
    // neighbour's column 0; up: the last row from its row 0; down: row 0 from its last row.
    ok = library.RegisterCompute(kAlphaSeamerCompute,
                                 {
                                     {"CSLeft", seam, {}, [](const ComputeContext& c, int, int, int x0, int x1) { PullEdge<true>(c, x0, x1, true); }},
                                     {"CSRight", seam, {}, [](const ComputeContext& c, int, int, int x0, int x1) { PullEdge<true>(c, x0, x1, false); }},
                                     {"CSUp", seam, {}, [](const ComputeContext& c, int, int, int x0, int x1) { PullEdge<false>(c, x0, x1, false); }},
                                     {"CSDown", seam, {}, [](const ComputeContext& c, int, int, int x0, int x1) { PullEdge<false>(c, x0, x1, true); }},
                                 }) &&
         ok;
    return ok;
}

void EnsureSplatKernels(GpuDevice& gpu) {
    if (!gpu.FindShader(kSplatFilterShader)) RegisterSplatKernels(gpu.Shaders());
}

}  // namespace rivlo
