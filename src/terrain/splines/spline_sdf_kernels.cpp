// "Hidden/Geoloom/SplineSDFFill" and "Hidden/Geoloom/SplineClear".
//
// The fill pass does not measure every texel against every curve step: each row visits only
// the segments whose box, grown by the band ("_MaxSDF"), reaches the row, and only the texels
// of the row within the band of each such segment. The inside of an area comes from a
// scan-line crossing count of the row with the closed outline. Cost: segments near a row ×
// band width, instead of texels × segments.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/gpu/sampler.hpp"
#include "terrain/core/kernel_scratch.hpp"
#include "terrain/splines/spline_renderer.hpp"

namespace rivlo {

using namespace engine;

namespace {

constexpr PropertyId kMaxSdf = PropertyToId("_MaxSDF");
// The tile's own size: the field spans the tile exactly, as every cell-centred map does.
constexpr PropertyId kTileSize = PropertyToId("_TileSize");
constexpr PropertyId kSamples = PropertyToId("_SplineSamples");
constexpr PropertyId kGroups = PropertyToId("_SplineSampleGroups");
constexpr PropertyId kPrev = PropertyToId("_Prev");

using Sample = SplineRenderer::Sample;
using SampleGroup = SplineRenderer::SampleGroup;

template <class T>
std::span<const T> View(const GraphicsBuffer* b) {
    if (!b || b->Stride() != static_cast<int>(sizeof(T))) return {};
    return {reinterpret_cast<const T*>(b->Bytes().data()), static_cast<std::size_t>(b->Count())};
}

// The source texel's four channels, resampled when the sizes differ.
Vector4 SourceAt(const Texture* t, const PassRow& row, int x) {
    if (!t) return {kSplineClearDistance, 0, 0, 0};
    if (t->Width() == row.width && t->Height() == row.height)
        return {t->LoadChannel(x, row.y, 0), t->LoadChannel(x, row.y, 1), t->LoadChannel(x, row.y, 2),
                t->LoadChannel(x, row.y, 3)};
    const Vector2 uv{row.U(x), row.V()};
    return {SampleChannel(*t, uv, 0), SampleChannel(*t, uv, 1), SampleChannel(*t, uv, 2), SampleChannel(*t, uv, 3)};
}

void Write(const PassRow& row, int x, Vector4 v) {
    float* o = row.out[0] + static_cast<std::ptrdiff_t>(x) * row.channels[0];
    const float values[4] = {v.x, v.y, v.z, v.w};
    for (int c = 0; c < row.channels[0] && c < 4; ++c) o[c] = values[c];
}

void ClearRow(const PassContext&, const PassRow& row) {
    for (int x = 0; x < row.width; ++x) Write(row, x, {kSplineClearDistance, 0, 0, 0});
}

// Edge pass: the smaller distance of the chain's source and "_Prev".
void EdgeRow(const PassContext& c, const PassRow& row) {
    const Texture* prev = c.Tex(kPrev);
    for (int x = 0; x < row.width; ++x) {
        const Vector4 a = SourceAt(c.MainTex(), row, x);
        const Vector4 b = prev ? SourceAt(prev, row, x) : a;
        Write(row, x, b.x < a.x ? b : a);
    }
}

// Crossings of the row's line z with the closed polyline, sorted by x (half-open rule, so a
// vertex on the line counts once).
int RowCrossings(std::span<const Sample> s, std::span<const SampleGroup> groups, float z, float* xs, int capacity) {
    int n = 0;
    const int segments = static_cast<int>(s.size()) - 1;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (z < groups[g].minZ || z > groups[g].maxZ) continue;  // the centre line's box
        const int first = static_cast<int>(g) * SplineRenderer::kSamplesPerGroup;
        const int last = std::min(first + SplineRenderer::kSamplesPerGroup, segments);
        for (int i = first; i < last; ++i) {
            const Sample& a = s[static_cast<std::size_t>(i)];
            const Sample& b = s[static_cast<std::size_t>(i) + 1];
            if ((a.z <= z) == (b.z <= z) || n >= capacity) continue;
            xs[n++] = a.x + (z - a.z) * (b.x - a.x) / (b.z - a.z);
        }
    }
    std::sort(xs, xs + n);
    return n;
}

void FillRow(const PassContext& c, const PassRow& row) {
    if (c.IsKeywordEnabled("_EDGES")) {
        EdgeRow(c, row);
        return;
    }
    const std::span<const Sample> s = View<Sample>(c.Buffer(kSamples));
    const std::span<const SampleGroup> groups = View<SampleGroup>(c.Buffer(kGroups));
    const Vector4 size = c.Vector(kTileSize);
    const float band = c.Float(kMaxSdf);
    const bool area = c.IsKeywordEnabled("_AREA");
    const int w = row.width;
    const float texelX = size.x / static_cast<float>(w);
    const float z = row.V() * size.z;

    // Groups that may hold a segment within the band of this row.
    const int segments = static_cast<int>(s.size()) - 1;
    // Per such group its index and the texels its box reaches, all exact as floats.
    float* near = ScratchRow(4, groups.size());
    float* nearLo = ScratchRow(5, groups.size());
    float* nearHi = ScratchRow(6, groups.size());
    int nearCount = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const float dz = std::max({groups[g].minZ - z, z - groups[g].maxZ, 0.0f});
        const float reach = band + groups[g].maxWidth;
        if (dz > reach) continue;
        const float half = std::sqrt(reach * reach - dz * dz);
        near[nearCount] = static_cast<float>(g);
        nearLo[nearCount] = std::floor((groups[g].minX - half) / texelX - 0.5f);
        nearHi[nearCount] = std::ceil((groups[g].maxX + half) / texelX - 0.5f);
        ++nearCount;
    }

    // Nearest segment per texel, as (distance − width, height, t). Each texel starts from the
    // previous texel's nearest segment, so that the bound is tight at once and only groups whose
    // box lies nearer than it are searched.
    float* best = ScratchRow(0, static_cast<std::size_t>(w));
    float* height = ScratchRow(1, static_cast<std::size_t>(w));
    float* param = ScratchRow(2, static_cast<std::size_t>(w));
    int previous = -1;
    for (int x = 0; x < w; ++x) {
        const float px = (static_cast<float>(x) + 0.5f) * texelX;
        float d = std::numeric_limits<float>::infinity(), y = 0, t = 0;
        int winner = -1;
        auto visit = [&](int i) {
            const Sample& a = s[static_cast<std::size_t>(i)];
            const Sample& b = s[static_cast<std::size_t>(i) + 1];
            const float ex = b.x - a.x, ez = b.z - a.z;
            const float len2 = ex * ex + ez * ez;
            const float qx0 = px - a.x, qz0 = z - a.z;
            const float f = len2 > 0.0f ? std::clamp((qx0 * ex + qz0 * ez) / len2, 0.0f, 1.0f) : 0.0f;
            const float qx = qx0 - f * ex, qz = qz0 - f * ez;
            const float v = std::sqrt(qx * qx + qz * qz) - (a.width + f * (b.width - a.width));
            if (v < d) {
                d = v;
                y = a.y + f * (b.y - a.y);
                t = a.t + f * (b.t - a.t);
                winner = i;
            }
        };
        if (previous >= 0) visit(previous);
        const float fx = static_cast<float>(x);
        for (int n = 0; n < nearCount; ++n) {
            if (fx < nearLo[n] || fx > nearHi[n]) continue;
            const int group = static_cast<int>(near[n]);
            const SampleGroup& g = groups[static_cast<std::size_t>(group)];
            const float gx = std::max({g.minX - px, px - g.maxX, 0.0f});
            const float gz = std::max({g.minZ - z, z - g.maxZ, 0.0f});
            const float bound = std::sqrt(gx * gx + gz * gz) - g.maxWidth;
            if (bound >= d || bound > band) continue;
            const int first = group * SplineRenderer::kSamplesPerGroup;
            const int last = std::min(first + SplineRenderer::kSamplesPerGroup, segments);
            for (int i = first; i < last; ++i) visit(i);
        }
        best[x] = d;
        height[x] = y;
        param[x] = t;
        previous = winner;
    }

    float* crossings = ScratchRow(3, s.size());
    const int count = area ? RowCrossings(s, groups, z, crossings, static_cast<int>(s.size())) : 0;
    int passed = 0;
    for (int x = 0; x < w; ++x) {
        const float px = (static_cast<float>(x) + 0.5f) * texelX;
        while (passed < count && crossings[passed] < px) ++passed;
        const bool inside = (passed & 1) != 0;
        const Vector4 old = SourceAt(c.MainTex(), row, x);
        Vector4 v = old;
        if (best[x] <= band) {
            const float r = inside ? -best[x] : best[x];
            v = {std::clamp(r, -band, band), height[x], param[x], 1.0f};
        } else if (inside) {
            v = {-band, 0.0f, 0.0f, 1.0f};
        }
        Write(row, x, v.x < old.x ? v : old);
    }
}

}  // namespace

bool RegisterSplineSdfKernels(ShaderLibrary& library) {
    const bool fill = library.Register(kSplineSdfFillShader, {{"Fill", FillRow}});
    return library.Register(kSplineClearShader, {{"Clear", ClearRow}}) && fill;
}

}  // namespace rivlo
