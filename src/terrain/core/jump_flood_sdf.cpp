/*
 * Turns one channel of a mask into a field of distances to the nearest marked texel, and merges
 * two such fields into one. Generate draws the seed pass, the column scan into a transposed image,
 * the row envelope and the resolve; each reads the image the previous one wrote, so their order is
 * fixed. Between passes a texel carries seed coordinates, and a negative first channel means there
 * is no seed. The kernels work one row at a time and keep their working rows in the thread's
 * scratch slots, so a slot holds nothing useful from one row to the next.
 */
#include "terrain/core/jump_flood_sdf.hpp"

#include <cmath>

#include "engine/gpu/row_sampler.hpp"
#include "engine/gpu/sampler.hpp"
#include "terrain/core/kernel_scratch.hpp"
#include "terrain/core/map_kernels.hpp"

namespace rivlo {

using namespace engine;

namespace {

constexpr PropertyId kChannel = PropertyToId("_Channel");
constexpr PropertyId kStepWidth = PropertyToId("_StepWidth");
constexpr PropertyId kZoom = PropertyToId("_Zoom");
constexpr PropertyId kSourceA = PropertyToId("_SourceA");
constexpr PropertyId kSourceB = PropertyToId("_SourceB");

void SeedRow(const PassContext& c, const PassRow& row) {
    const Texture* src = c.MainTex();
    float* out = row.out[0];
    const int channels = row.channels[0];
    float* values = ScratchRow(0, static_cast<std::size_t>(row.width));
    // A source of the target's size, as in Generate, is read texel for texel; another size is
    // sampled at the row's uv. Without a source every value is 0, so no texel becomes a seed.
    if (src && src->Width() == row.width && src->Height() == row.height) {
        LoadRow(*src, row.y, c.Int(kChannel), values);
    } else {
        for (int x = 0; x < row.width; ++x) values[x] = src ? SampleChannel(*src, Vector2{row.U(x), row.V()}, c.Int(kChannel)) : 0.0f;
    }
    const float y = static_cast<float>(row.y);
    for (int x = 0; x < row.width; ++x) {
        // The comparison is strict: in an 8-bit mask 127 (0.498) is no seed and 128 (0.502) is
        // one.
        const bool seed = values[x] > 0.5f;
        out[x * channels] = seed ? static_cast<float>(x) : -1.0f;
        out[x * channels + 1] = seed ? y : -1.0f;
    }
}

void StepRow(const PassContext& c, const PassRow& row) {
    const Texture* src = c.MainTex();
    float* out = row.out[0];
    const int channels = row.channels[0];
    if (!src) return;
    // The cast drops the fraction, so a width of 128.5 taps 128 texels away and 1.5 taps the
    // direct neighbours.
    const int step = static_cast<int>(c.Float(kStepWidth));
    const int w = src->Width(), h = src->Height();
    // The three source rows the taps read, each seed's x and y.
    const float* seedX[3] = {nullptr, nullptr, nullptr};
    const float* seedY[3] = {nullptr, nullptr, nullptr};
    for (int k = 0; k < 3; ++k) {
        const int sy = row.y + (k - 1) * step;
        // A row outside the image keeps its null pointers, which the tap loop below skips.
        if (sy < 0 || sy >= h) continue;
        // The three rows are held at once, so each k takes its own pair of slots: 0 and 1, 2 and
        // 3, 4 and 5.
        float* xs = ScratchRow(2 * k, static_cast<std::size_t>(w));
        float* ys = ScratchRow(2 * k + 1, static_cast<std::size_t>(w));
        LoadRow(*src, sy, 0, xs);
        LoadRow(*src, sy, 1, ys);
        seedX[k] = xs;
        seedY[k] = ys;
    }
    for (int x = 0; x < row.width; ++x) {
        float bestX = -1.0f, bestY = -1.0f, best = 0.0f;
        for (int k = 0; k < 3; ++k) {
            if (!seedX[k]) continue;
            for (int dx = -1; dx <= 1; ++dx) {
                const int sx = x + dx * step;
                if (sx < 0 || sx >= w) continue;
                const float px = seedX[k][sx];
                if (px < 0.0f) continue;
                const float py = seedY[k][sx];
                const float ex = px - static_cast<float>(x), ey = py - static_cast<float>(row.y);
                const float d = ex * ex + ey * ey;
                // The distance in best means nothing until a seed has been taken, hence the test
                // on bestX. The strict comparison keeps the earlier tap on a tie.
                if (bestX < 0.0f || d < best) {
                    bestX = px;
                    bestY = py;
                    best = d;
                }
            }
        }
        out[x * channels] = bestX;
        out[x * channels + 1] = bestY;
    }
}

void ResolveRow(const PassContext& c, const PassRow& row) {
    const Texture* src = c.MainTex();
    float* out = row.out[0];
    const int channels = row.channels[0];
    const bool r8 = EncodingOf(c.Target(0).format) == ChannelEncoding::UNorm8;
    // The value for no seed is in stored units: an R8 target holds distance / 255, so its far end
    // is 1.
    const float none = r8 ? 1.0f : kNoSeedDistance;
    if (!src) {
        for (int x = 0; x < row.width; ++x) out[x * channels] = none;
        return;
    }
    const float zoom = c.Float(kZoom) > 0.0f ? c.Float(kZoom) : 1.0f;
    const float sw = static_cast<float>(src->Width()), sh = static_cast<float>(src->Height());
    // Positions are continuous source texels. With zoom 2 and a source 512 high, v = 0 maps to
    // 0.25 and so to 128, and v = 1 maps to 384.
    const float py = (0.5f + (row.V() - 0.5f) / zoom) * sh;
    for (int x = 0; x < row.width; ++x) {
        const float px = (0.5f + (row.U(x) - 0.5f) / zoom) * sw;
        // A zoom below 1 reaches outside the source: at zoom 0.5, u = 0 maps to -0.5. Only the
        // lookup is clamped to the edge texel; the distance below is still measured from the
        // unclamped position.
        const int ix = std::clamp(static_cast<int>(px), 0, src->Width() - 1);
        const int iy = std::clamp(static_cast<int>(py), 0, src->Height() - 1);
        const float seedX = src->LoadChannel(ix, iy, 0);
        if (seedX < 0.0f) {
            out[x * channels] = none;
            continue;
        }
        // Seeds are whole texel indices while px and py are continuous, so half a texel is added
        // to reach the seed's centre. A seed at x = 10 seen from px = 13.5 in the same row is 3
        // texels away.
        const float ex = px - (seedX + 0.5f), ey = py - (src->LoadChannel(ix, iy, 1) + 0.5f);
        const float d = std::sqrt(ex * ex + ey * ey);
        out[x * channels] = r8 ? d / 255.0f : std::min(d, kNoSeedDistance);
    }
}

// The exact transform in two passes, each row of its target independent of the others.
// Pass 3 "ColumnScan" writes the transposed image: target texel (y, x) = (distance in rows,
// row) of the nearest seed in column x of the seed image, or (-1, -1) when the column has none.
void ColumnScanRow(const PassContext& c, const PassRow& row) {
    const Texture* src = c.MainTex();
    float* out = row.out[0];
    const int channels = row.channels[0];
    // The target is transposed: its row number picks the source column, and x along it counts
    // source rows.
    const int column = row.y;
    if (!src || column >= src->Width()) {
        for (int x = 0; x < row.width; ++x) out[x * channels] = out[x * channels + 1] = -1.0f;
        return;
    }
    const int h = std::min(row.width, src->Height());
    // A full-float source is read straight from memory, four floats per texel; any other format
    // goes through LoadChannel with the same result.
    const float* floats = src->Format() == TextureFormat::RGBA32F ? src->DataF32() : nullptr;
    const std::size_t stride = static_cast<std::size_t>(src->Width()) * 4;
    const auto isSeed = [&](int y) {
        if (floats) return floats[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(column) * 4] >= 0.0f;
        return src->LoadChannel(column, y, 0) >= 0.0f;
    };
    // Forward then backward sweep; ties go to the seed above (the lower row).
    int last = -1;
    // The forward sweep parks the last seed at or before each row in the second channel. The
    // backward sweep reads it there before overwriting it with the final answer, so the two loops
    // can't be reordered.
    for (int y = 0; y < h; ++y) {
        if (isSeed(y)) last = y;
        out[y * channels + 1] = static_cast<float>(last);
    }
    int next = -1;
    for (int y = h - 1; y >= 0; --y) {
        if (isSeed(y)) next = y;
        const int above = static_cast<int>(out[y * channels + 1]);
        int best = above;
        // With seeds in rows 2 and 6, row 4 is two away from both and keeps 2, while row 5 takes
        // 6, since 1 < 3.
        if (next >= 0 && (above < 0 || next - y < y - above)) best = next;
        out[y * channels] = best < 0 ? -1.0f : static_cast<float>(std::abs(best - y));
        out[y * channels + 1] = static_cast<float>(best);
    }
    // Target texels beyond the source's height have no row to stand for and are marked as having
    // no seed.
    for (int y = h; y < row.width; ++y) out[y * channels] = out[y * channels + 1] = -1.0f;
}

// Pass 4 "RowEnvelope": the nearest seed of every texel of row y from the column distances
// (column y of the transposed image), by the lower envelope of the parabolas
// (x - x')² + d(x')² (Felzenszwalb and Huttenlocher). Writes seed coordinates like the steps.
void RowEnvelopeRow(const PassContext& c, const PassRow& row) {
    const Texture* src = c.MainTex();
    float* out = row.out[0];
    const int channels = row.channels[0];
    const int w = row.width;
    float* fx = ScratchRow(0, static_cast<std::size_t>(w));    // squared column distance, < 0: none
    float* seedY = ScratchRow(1, static_cast<std::size_t>(w));
    float* v = ScratchRow(2, static_cast<std::size_t>(w));     // envelope parabola positions
    float* z = ScratchRow(3, static_cast<std::size_t>(w) + 1); // envelope boundaries
    int count = 0;
    const float* floats = src && src->Format() == TextureFormat::RGBA32F ? src->DataF32() : nullptr;
    for (int x = 0; x < w; ++x) {
        // The source is the transposed image, so x runs down its rows and row.y picks its column.
        // Texels outside it count as columns without a seed.
        const bool inside = src && x < src->Height() && row.y < src->Width();
        Vector4 e{-1.0f, -1.0f, 0.0f, 0.0f};
        if (inside && floats) {
            const float* t = floats + (static_cast<std::size_t>(x) * static_cast<std::size_t>(src->Width()) + static_cast<std::size_t>(row.y)) * 4;
            e = {t[0], t[1], 0.0f, 0.0f};
        } else if (inside) {
            e = src->Load(row.y, x);
        }
        // Squared distances can't be negative, so -1 is free to mark a column without a seed.
        fx[x] = e.x < 0.0f ? -1.0f : e.x * e.x;
        seedY[x] = e.y;
        if (fx[x] >= 0.0f) ++count;
    }
    // Without this exit the envelope would stay empty and the walk at the end would read v[0] with
    // nothing stored in it. Past this point at least one parabola exists.
    if (count == 0) {
        for (int x = 0; x < w; ++x) out[x * channels] = out[x * channels + 1] = -1.0f;
        return;
    }
    int k = -1;
    for (int q = 0; q < w; ++q) {
        if (fx[q] < 0.0f) continue;
        // Doubles keep the sums exact: squares of positions beyond 4096 pass 2^24, where floats
        // start to skip whole numbers.
        const double fq = static_cast<double>(fx[q]) + static_cast<double>(q) * q;
        double s = -1e30;
        while (k >= 0) {
            const int p = static_cast<int>(v[k]);
            const double fp = static_cast<double>(fx[p]) + static_cast<double>(p) * p;
            // Where the parabolas of columns p and q cross. For p = 0 at distance 3 and q = 4 at
            // distance 1, s = (17 - 9) / 8 = 1: column 0 is nearer left of x = 1, column 4 right
            // of it.
            s = (fq - fp) / (2.0 * (q - p));
            // If the new parabola crosses the last one at or before that one's own left boundary,
            // the last one is lowest nowhere and is dropped. The first is never dropped, because
            // its boundary is -1e30.
            if (s > static_cast<double>(z[k])) break;
            --k;
        }
        ++k;
        v[k] = static_cast<float>(q);
        z[k] = k == 0 ? -1e30f : static_cast<float>(s);
    }
    // A closing boundary that no x can pass stops the walk below at the last parabola. It is the
    // reason z has one entry more than the row has texels.
    z[k + 1] = 1e30f;
    // Boundaries ascend and so does x, so j only moves forward and the walk stays linear. An x
    // exactly on a boundary stays with the left column.
    int j = 0;
    for (int x = 0; x < w; ++x) {
        while (z[j + 1] < static_cast<float>(x)) ++j;
        const int p = static_cast<int>(v[j]);
        out[x * channels] = static_cast<float>(p);
        out[x * channels + 1] = seedY[p];
    }
}

// A field's distance at the target's texel; a missing field is infinitely far.
float FieldAt(const Texture* t, const PassRow& row, int x, float none) {
    // Returns texels whatever the format: an R8 value is multiplied by 255 again, so a stored 0.2
    // reads as 51 and fields of different formats can be compared. Fields of another size than the
    // target are sampled at its uv.
    if (!t) return none;
    if (t->Width() == row.width && t->Height() == row.height) {
        const float v = t->LoadChannel(x, row.y, 0);
        return EncodingOf(t->Format()) == ChannelEncoding::UNorm8 ? v * 255.0f : v;
    }
    const float v = SampleChannel(*t, Vector2{row.U(x), row.V()}, 0);
    return EncodingOf(t->Format()) == ChannelEncoding::UNorm8 ? v * 255.0f : v;
}

void CombineRow(const PassContext& c, const PassRow& row) {
    const Texture* a = c.Tex(kSourceA);
    const Texture* b = c.Tex(kSourceB);
    const bool r8 = EncodingOf(c.Target(0).format) == ChannelEncoding::UNorm8;
    for (int x = 0; x < row.width; ++x) {
        const float d = std::min(FieldAt(a, row, x, kNoSeedDistance), FieldAt(b, row, x, kNoSeedDistance));
        row.out[0][x * row.channels[0]] = r8 ? d / 255.0f : d;
    }
}

}  // namespace

bool RegisterSdfKernels(ShaderLibrary& library) {
    // The result is kept and tested last, so the combine shader is registered even when this
    // registration fails.
    const bool flood = library.Register(kJumpFloodShader, {{"Seed", SeedRow},
                                                                     {"Step", StepRow},
                                                                     {"Resolve", ResolveRow},
                                                                     {"ColumnScan", ColumnScanRow},
                                                                     {"RowEnvelope", RowEnvelopeRow}});
    return library.Register(kCombineSdfShader, {{"Combine", CombineRow}}) && flood;
}

int JumpFloodSDF::FieldSize(int sourceSize, float zoom, int downscale) {
    // Both divisions round down: 512 at zoom 1.5 gives 341, and a downscale of 2 then gives 170. A
    // downscale of 0 or less leaves the zoomed size as it is.
    const int zoomed = static_cast<int>(static_cast<float>(sourceSize) / zoom);
    return downscale > 0 ? zoomed / downscale : zoomed;
}

RenderTexture* JumpFloodSDF::CreateTemporaryRT(GpuDevice& gpu, const Texture* source, int channel, float zoom,
                                               int downscale, bool r8) {
    if (!source) return nullptr;
    const int w = FieldSize(source->Width(), zoom, downscale);
    const int h = FieldSize(source->Height(), zoom, downscale);
    // The field stays taken from the pool when this returns; handing it back with ReleaseTemporary
    // is up to the caller.
    RenderTexture* field = gpu.GetTemporary({w, h, r8 ? TextureFormat::R8 : TextureFormat::R16F, false, false, false});
    Generate(gpu, *source, *field, channel, zoom);
    return field;
}

Texture* JumpFloodSDF::Generate(GpuDevice& gpu, const Texture& source, Texture& output, int channel, float zoom) {
    EnsureMapKernels(gpu);
    auto mat = gpu.CreateMaterial(kJumpFloodShader);
    // Without the material the output is handed back undrawn, before any temporary is taken.
    if (!mat) return &output;
    mat->SetInt("_Channel", channel);
    // Seed images in full floats: coordinates stay exact and no pass converts to halves.
    const TextureDesc seeds{source.Width(), source.Height(), TextureFormat::RGBA32F, false, false, false};
    RenderTexture* a = gpu.GetTemporary(seeds);
    RenderTexture* b = gpu.GetTemporary(seeds);
    gpu.Blit(&source, *a, *mat, 0);
    // The exact transform (two passes over the seed image, linear in its size) gives what the
    // eight flooding steps approximate; the steps stay available as pass 1.
    // Full floats: the column image is read across its rows, so no half decoding on the way.
    RenderTexture* columns = gpu.GetTemporary({source.Height(), source.Width(), TextureFormat::RGBA32F, false, false, false});
    gpu.Blit(a, *columns, *mat, 3);
    gpu.Blit(columns, *b, *mat, 4);
    gpu.ReleaseTemporary(columns);
    // From here a is the nearest-seed image that the resolve reads, and b the plain seed image.
    std::swap(a, b);
    mat->SetFloat("_Zoom", zoom);
    gpu.Blit(a, output, *mat, 2);
    gpu.SetActive(nullptr);
    gpu.ReleaseTemporary(a);
    gpu.ReleaseTemporary(b);
    return &output;
}

}  // namespace rivlo
