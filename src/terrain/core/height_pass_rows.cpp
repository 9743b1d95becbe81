#include "terrain/core/height_pass_rows.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/gpu/texture.hpp"
#include "terrain/core/kernel_scratch.hpp"

namespace rivlo {

using namespace engine;

HeightRow HeightRowOf(const PassRow& row) {
    const float kx = row.width > 1 ? static_cast<float>(row.width) / static_cast<float>(row.width - 1) : 1.0f;
    const float kz = row.height > 1 ? static_cast<float>(row.height) / static_cast<float>(row.height - 1) : 1.0f;
    const UvRow uv = TargetUvRow(row.y, row.width, row.height);
    return {uv, {{uv.origin.x * kx, uv.origin.y * kz}, {uv.step.x * kx, 0.0f}}};
}

void FootprintSpan(UvRow p, int width, int& x0, int& x1) {
    double lo = 0, hi = width;
    const float origin[2] = {p.origin.x, p.origin.y}, step[2] = {p.step.x, p.step.y};
    for (int k = 0; k < 2; ++k) {
        if (step[k] == 0.0f) {
            if (origin[k] < 0.0f || origin[k] > 1.0f) hi = lo;
            continue;
        }
        const double a = (0.0 - origin[k]) / step[k], b = (1.0 - origin[k]) / step[k];
        lo = std::max(lo, std::min(a, b) - 1.0);
        hi = std::min(hi, std::max(a, b) + 2.0);
    }
    x0 = hi > lo ? static_cast<int>(std::floor(lo)) : 0;
    x1 = hi > lo ? static_cast<int>(std::ceil(hi)) : 0;
    x0 = std::clamp(x0, 0, width);
    x1 = std::clamp(x1, x0, width);
}

UvRow StampRow(const Matrix4x4& m, UvRow base) {
    const Vector3 o = m.MultiplyPoint3x4({base.origin.x, base.origin.y, 0.0f});
    return {{o.x, o.y}, {m.m[0][0] * base.step.x, m.m[1][0] * base.step.x}};
}

void LoadSourceHeights(const PassContext& c, const PassRow& row, float* h) {
    const Texture* src = c.MainTex();
    if (src && src->Width() == row.width && src->Height() == row.height) LoadRow(*src, row.y, 0, h);
    else if (src) SampleRow(*src, 0, TargetUvRow(row.y, row.width, row.height), row.width, h);
    else std::fill(h, h + row.width, 0.0f);
}

namespace {

// Whether the falloff noise can change the falloff at distance d of a Box or Range falloff:
// not outside the footprint, nor where d ± the largest noise stays below or beyond the band
// (float addition rounds monotonically, so those texels band to the same value whatever the
// noise is). `bound` is the largest |noise|, NaN when unknown.
bool NoiseMatters(const FalloffParams& f, float d, float bound) {
    if (d > 1.0f) return false;
    const float r0 = f.range.x, r1 = f.range.y;
    if (d + bound < r0) return false;
    return !(r1 - r0 > 0.0f ? d - bound > r1 : d - bound >= r0);
}

// The largest |value| of a noise: |n| <= 1 for every kind but a texture's.
float NoiseBound(const NoiseParams& n) {
    if (n.kind == NoiseKind::Texture) return std::numeric_limits<float>::quiet_NaN();
    return (std::fabs(n.amplitude) + std::fabs(n.balance)) * 1.001f + 1e-6f;
}

}  // namespace

void FalloffRow(const FalloffParams& falloff, Vector4 noiseUv, const HeightRow& r, const float* stampX,
                const float* stampY, int count, float* out) {
    const float tv = r.tileUv.origin.y;
    // The falloff noise a row at a time, at the stamp uv or the world kilometres, for the
    // texels where it can move the band.
    const bool noisy = falloff.shape != FalloffShape::Global && falloff.noise.kind != NoiseKind::None;
    float* noise = nullptr;
    if (noisy) {
        const auto n = static_cast<std::size_t>(count);
        noise = ScratchRow(kFalloffNoiseRow, n);
        float* nx = ScratchRow(kFalloffNoiseRow + 1, n);
        float* ny = ScratchRow(kFalloffNoiseRow + 2, n);
        float* values = ScratchRow(kFalloffNoiseRow - 1, n);
        thread_local std::vector<int> texels;  // grown once, like the scratch rows
        texels.resize(n);
        const bool banded = falloff.shape == FalloffShape::Box || falloff.shape == FalloffShape::Range;
        const float bound = NoiseBound(falloff.noise);
        int m = 0;
        for (int x = 0; x < count; ++x) {
            noise[x] = 0.0f;
            if (banded) {
                const float ex = std::fabs(2.0f * stampX[x] - 1.0f), ey = std::fabs(2.0f * stampY[x] - 1.0f);
                const float d = falloff.shape == FalloffShape::Range ? std::sqrt(ex * ex + ey * ey) : std::max(ex, ey);
                if (!NoiseMatters(falloff, d, bound)) continue;
            }
            if (falloff.noise.stampSpace) {
                nx[m] = stampX[x];
                ny[m] = stampY[x];
            } else {
                const Vector2 km = NoiseWorldKm(noiseUv, {r.tileUv.At(x).x, tv});
                nx[m] = km.x;
                ny[m] = km.y;
            }
            texels[static_cast<std::size_t>(m++)] = x;
        }
        EvaluateNoiseRow(falloff.noise, nx, ny, m, values);
        for (int k = 0; k < m; ++k) noise[texels[static_cast<std::size_t>(k)]] = values[k];
    }
    for (int x = 0; x < count; ++x) {
        const Vector2 t{r.tileUv.At(x).x, tv};
        const Vector2 km = NoiseWorldKm(noiseUv, t);
        const FalloffPoint at{{stampX[x], stampY[x]}, t, {km.x * 1000.0f, km.y * 1000.0f}, km};
        out[x] = EvaluateFalloff(falloff, at, noise ? noise[x] : 0.0f);
    }
}

}  // namespace rivlo
