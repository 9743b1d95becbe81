// "Hidden/Geoloom/SplineSDFFill" and "Hidden/Geoloom/SplineClear".
//
// The fill pass does not measure every texel against every curve step: each row visits only
// the segments whose box, grown by the band ("_MaxSDF"), reaches the row, and only the texels
// of the row within the band of each such segment. The inside of an area comes from a
// scan-line crossing count of the row with the closed outline. Cost: segments near a row ×
// band width, instead of texels × segments.
#include <algorithm>
#include <cmath>
#include <cstring>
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

// The texture's row as packed RGBA floats, when it can be read in place (the row's size and
// four float channels, as every texture of a render is); null otherwise.
const float* PackedRow(const Texture* t, const PassRow& row) {
    if (!t || t->Width() != row.width || t->Height() != row.height || t->Channels() != 4 ||
        EncodingOf(t->Format()) != ChannelEncoding::Float)
        return nullptr;
    return t->DataF32() + static_cast<std::size_t>(row.y) * static_cast<std::size_t>(row.width) * 4;
}

void Write(const PassRow& row, int x, Vector4 v) {
    float* o = row.out[0] + static_cast<std::ptrdiff_t>(x) * row.channels[0];
    const float values[4] = {v.x, v.y, v.z, v.w};
    for (int c = 0; c < row.channels[0] && c < 4; ++c) o[c] = values[c];
}

Vector4 Written(const PassRow& row, int x) {
    const float* o = row.out[0] + static_cast<std::ptrdiff_t>(x) * row.channels[0];
    Vector4 v{kSplineClearDistance, 0, 0, 0};
    float* values[4] = {&v.x, &v.y, &v.z, &v.w};
    for (int c = 0; c < row.channels[0] && c < 4; ++c) *values[c] = o[c];
    return v;
}

// The source row into the output row.
void CopySourceRow(const Texture* t, const PassRow& row) {
    if (const float* src = PackedRow(t, row); src && row.channels[0] == 4) {
        std::memcpy(row.out[0], src, static_cast<std::size_t>(row.width) * 4 * sizeof(float));
        return;
    }
    for (int x = 0; x < row.width; ++x) Write(row, x, SourceAt(t, row, x));
}

void ClearRow(const PassContext&, const PassRow& row) {
    if (row.channels[0] == 4) {
        float* o = row.out[0];
        for (int x = 0; x < row.width; ++x, o += 4) {
            o[0] = kSplineClearDistance;
            o[1] = o[2] = o[3] = 0.0f;
        }
        return;
    }
    for (int x = 0; x < row.width; ++x) Write(row, x, {kSplineClearDistance, 0, 0, 0});
}

// Edge pass: the smaller distance of the chain's source and "_Prev".
void EdgeRow(const PassContext& c, const PassRow& row) {
    const Texture* prev = c.Tex(kPrev);
    CopySourceRow(c.MainTex(), row);
    if (!prev) return;
    const float* b = PackedRow(prev, row);
    if (b && row.channels[0] == 4) {
        float* o = row.out[0];
        for (int x = 0; x < row.width; ++x, o += 4, b += 4)
            if (b[0] < o[0]) std::memcpy(o, b, 4 * sizeof(float));
        return;
    }
    for (int x = 0; x < row.width; ++x) {
        const Vector4 v = SourceAt(prev, row, x);
        if (v.x < Written(row, x).x) Write(row, x, v);
    }
}

// Sorts the spans [lo, hi] (texel indices) and merges those that touch; answers the count.
int MergeSpans(float* lo, float* hi, int n) {
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && lo[j] < lo[j - 1]; --j) {
            std::swap(lo[j], lo[j - 1]);
            std::swap(hi[j], hi[j - 1]);
        }
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        if (kept > 0 && lo[i] <= hi[kept - 1] + 1) {
            hi[kept - 1] = std::max(hi[kept - 1], hi[i]);
            continue;
        }
        lo[kept] = lo[i];
        hi[kept] = hi[i];
        ++kept;
    }
    return kept;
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

    // The texels some group's box reaches: the others are beyond the band of every segment.
    float* spanLo = ScratchRow(7, groups.size());
    float* spanHi = ScratchRow(8, groups.size());
    for (int n = 0; n < nearCount; ++n) {
        spanLo[n] = std::max(nearLo[n], 0.0f);
        spanHi[n] = std::min(nearHi[n], static_cast<float>(w - 1));
    }
    int spans = 0;
    for (int n = 0; n < nearCount; ++n)
        if (spanLo[n] <= spanHi[n]) {
            spanLo[spans] = spanLo[n];
            spanHi[spans] = spanHi[n];
            ++spans;
        }
    spans = MergeSpans(spanLo, spanHi, spans);

    // Nearest segment per texel of the spans, as (distance − width, height, t). Each texel
    // starts from the previous texel's nearest segment, so that the bound is tight at once and
    // only groups whose box lies nearer than it are searched.
    float* best = ScratchRow(0, static_cast<std::size_t>(w));
    float* height = ScratchRow(1, static_cast<std::size_t>(w));
    float* param = ScratchRow(2, static_cast<std::size_t>(w));
    for (int span = 0; span < spans; ++span) {
        int previous = -1;
        for (int x = static_cast<int>(spanLo[span]); x <= static_cast<int>(spanHi[span]); ++x) {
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
    }

    // The source passes through; texels within the band (or inside an area) take this spline
    // where it is nearer.
    CopySourceRow(c.MainTex(), row);
    auto combine = [&](int x, Vector4 v) {
        if (v.x < Written(row, x).x) Write(row, x, v);
    };
    auto drawn = [&](int x, bool inside) {
        const float r = inside ? -best[x] : best[x];
        return Vector4{std::clamp(r, -band, band), height[x], param[x], 1.0f};
    };
    if (!area) {
        for (int span = 0; span < spans; ++span)
            for (int x = static_cast<int>(spanLo[span]); x <= static_cast<int>(spanHi[span]); ++x)
                if (best[x] <= band) combine(x, drawn(x, false));
        return;
    }
    float* crossings = ScratchRow(3, s.size());
    const int count = RowCrossings(s, groups, z, crossings, static_cast<int>(s.size()));
    int passed = 0, span = 0;
    for (int x = 0; x < w; ++x) {
        const float px = (static_cast<float>(x) + 0.5f) * texelX;
        while (passed < count && crossings[passed] < px) ++passed;
        while (span < spans && static_cast<float>(x) > spanHi[span]) ++span;
        const bool inside = (passed & 1) != 0;
        const bool reached = span < spans && static_cast<float>(x) >= spanLo[span] && best[x] <= band;
        if (reached) combine(x, drawn(x, inside));
        else if (inside) combine(x, {-band, 0.0f, 0.0f, 1.0f});
    }
}

}  // namespace

bool RegisterSplineSdfKernels(ShaderLibrary& library) {
    const bool fill = library.Register(kSplineSdfFillShader, {{"Fill", FillRow}});
    return library.Register(kSplineClearShader, {{"Clear", ClearRow}}) && fill;
}

}  // namespace rivlo
