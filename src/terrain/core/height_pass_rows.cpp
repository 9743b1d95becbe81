#include "terrain/core/height_pass_rows.hpp"

#include <algorithm>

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

void FalloffRow(const FalloffParams& falloff, Vector4 noiseUv, const HeightRow& r, const float* stampX,
                const float* stampY, int count, float* out) {
    const float tv = r.tileUv.origin.y;
    // The falloff noise a row at a time, at the stamp uv or the world kilometres.
    const bool noisy = falloff.shape != FalloffShape::Global && falloff.noise.kind != NoiseKind::None;
    float* noise = nullptr;
    if (noisy) {
        const auto n = static_cast<std::size_t>(count);
        noise = ScratchRow(kFalloffNoiseRow, n);
        const float* nx = stampX;
        const float* ny = stampY;
        if (!falloff.noise.stampSpace) {
            float* kx = ScratchRow(kFalloffNoiseRow + 1, n);
            float* ky = ScratchRow(kFalloffNoiseRow + 2, n);
            for (int x = 0; x < count; ++x) {
                const Vector2 km = NoiseWorldKm(noiseUv, {r.tileUv.At(x).x, tv});
                kx[x] = km.x;
                ky[x] = km.y;
            }
            nx = kx;
            ny = ky;
        }
        EvaluateNoiseRow(falloff.noise, nx, ny, count, noise);
    }
    for (int x = 0; x < count; ++x) {
        const Vector2 t{r.tileUv.At(x).x, tv};
        const Vector2 km = NoiseWorldKm(noiseUv, t);
        const FalloffPoint at{{stampX[x], stampY[x]}, t, {km.x * 1000.0f, km.y * 1000.0f}, km};
        out[x] = EvaluateFalloff(falloff, at, noise ? noise[x] : 0.0f);
    }
}

}  // namespace rivlo
