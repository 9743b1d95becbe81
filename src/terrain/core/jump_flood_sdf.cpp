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
    if (src && src->Width() == row.width && src->Height() == row.height) {
        LoadRow(*src, row.y, c.Int(kChannel), values);
    } else {
        for (int x = 0; x < row.width; ++x) values[x] = src ? SampleChannel(*src, Vector2{row.U(x), row.V()}, c.Int(kChannel)) : 0.0f;
    }
    const float y = static_cast<float>(row.y);
    for (int x = 0; x < row.width; ++x) {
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
    const int step = static_cast<int>(c.Float(kStepWidth));
    const int w = src->Width(), h = src->Height();
    // The three source rows the taps read, each seed's x and y.
    const float* seedX[3] = {nullptr, nullptr, nullptr};
    const float* seedY[3] = {nullptr, nullptr, nullptr};
    for (int k = 0; k < 3; ++k) {
        const int sy = row.y + (k - 1) * step;
        if (sy < 0 || sy >= h) continue;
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
    const float none = r8 ? 1.0f : kNoSeedDistance;
    if (!src) {
        for (int x = 0; x < row.width; ++x) out[x * channels] = none;
        return;
    }
    const float zoom = c.Float(kZoom) > 0.0f ? c.Float(kZoom) : 1.0f;
    const float sw = static_cast<float>(src->Width()), sh = static_cast<float>(src->Height());
    const float py = (0.5f + (row.V() - 0.5f) / zoom) * sh;
    for (int x = 0; x < row.width; ++x) {
        const float px = (0.5f + (row.U(x) - 0.5f) / zoom) * sw;
        const int ix = std::clamp(static_cast<int>(px), 0, src->Width() - 1);
        const int iy = std::clamp(static_cast<int>(py), 0, src->Height() - 1);
        const float seedX = src->LoadChannel(ix, iy, 0);
        if (seedX < 0.0f) {
            out[x * channels] = none;
            continue;
        }
        const float ex = px - (seedX + 0.5f), ey = py - (src->LoadChannel(ix, iy, 1) + 0.5f);
        const float d = std::sqrt(ex * ex + ey * ey);
        out[x * channels] = r8 ? d / 255.0f : std::min(d, kNoSeedDistance);
    }
}

// A field's distance at the target's texel; a missing field is infinitely far.
float FieldAt(const Texture* t, const PassRow& row, int x, float none) {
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
    const bool flood = library.Register(kJumpFloodShader, {{"Seed", SeedRow}, {"Step", StepRow}, {"Resolve", ResolveRow}});
    return library.Register(kCombineSdfShader, {{"Combine", CombineRow}}) && flood;
}

int JumpFloodSDF::FieldSize(int sourceSize, float zoom, int downscale) {
    const int zoomed = static_cast<int>(static_cast<float>(sourceSize) / zoom);
    return downscale > 0 ? zoomed / downscale : zoomed;
}

RenderTexture* JumpFloodSDF::CreateTemporaryRT(GpuDevice& gpu, const Texture* source, int channel, float zoom,
                                               int downscale, bool r8) {
    if (!source) return nullptr;
    const int w = FieldSize(source->Width(), zoom, downscale);
    const int h = FieldSize(source->Height(), zoom, downscale);
    RenderTexture* field = gpu.GetTemporary({w, h, r8 ? TextureFormat::R8 : TextureFormat::R16F, false, false, false});
    Generate(gpu, *source, *field, channel, zoom);
    return field;
}

Texture* JumpFloodSDF::Generate(GpuDevice& gpu, const Texture& source, Texture& output, int channel, float zoom) {
    EnsureMapKernels(gpu);
    auto mat = gpu.CreateMaterial(kJumpFloodShader);
    if (!mat) return &output;
    mat->SetInt("_Channel", channel);
    const TextureDesc seeds{source.Width(), source.Height(), TextureFormat::RG16F, false, false, false};
    RenderTexture* a = gpu.GetTemporary(seeds);
    RenderTexture* b = gpu.GetTemporary(seeds);
    gpu.Blit(&source, *a, *mat, 0);
    for (int i = 7; i >= 0; --i) {
        mat->SetFloat("_StepWidth", static_cast<float>(1 << i) + 0.5f);
        gpu.Blit(a, *b, *mat, 1);
        std::swap(a, b);
    }
    mat->SetFloat("_Zoom", zoom);
    gpu.Blit(a, output, *mat, 2);
    gpu.SetActive(nullptr);
    gpu.ReleaseTemporary(a);
    gpu.ReleaseTemporary(b);
    return &output;
}

}  // namespace rivlo
