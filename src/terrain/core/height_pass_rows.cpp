#include "terrain/core/height_pass_rows.hpp"

#include <algorithm>
#include <cmath>

#include "engine/gpu/texture.hpp"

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

void FalloffRow(const FalloffParams& falloff, Vector4 noiseUv, const HeightRow& r, const float* stampX,
                const float* stampY, int count, float* out) {
    const float tv = r.tileUv.origin.y;
    for (int x = 0; x < count; ++x) {
        const Vector2 t{r.tileUv.At(x).x, tv};
        const Vector2 km = NoiseWorldKm(noiseUv, t);
        out[x] = EvaluateFalloff(falloff, {{stampX[x], stampY[x]}, t, {km.x * 1000.0f, km.y * 1000.0f}, km});
    }
}

}  // namespace rivlo
