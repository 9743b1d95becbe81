// The paint and smooth brushes of a paint mask (tool operations).
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/vector.hpp"
#include "terrain/core/paint_mask.hpp"

namespace rivlo {

namespace {

// Nearest whole number, halves to the even neighbour.
int Nearest(float v) {
    // nearbyint follows the current rounding mode; in the default one 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(v));
}

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Half-open texel range: the loops include x0 and y0 but stop before x1 and y1.
struct BrushRect {
    int x0, y0, x1, y1;
};

// The edges are clamped to 0 … w before rounding, so a brush partly off the mask is cut: cx = 3
// with r = 10 gives x from 0 to 13.
BrushRect Rect(float cx, float cy, float r, int w) {
    const float fw = static_cast<float>(w);
    return {Nearest(std::clamp(cx - r, 0.0f, fw)), Nearest(std::clamp(cy - r, 0.0f, fw)),
            Nearest(std::clamp(cx + r, 0.0f, fw)), Nearest(std::clamp(cy + r, 0.0f, fw))};
}

// (1 − clamp(distance / radius))^falloff: the brush profile, 1 at the centre, 0 at the rim.
float Profile(float dx, float dy, float radius, float falloff) {
    // At distance 5 with radius 10 and falloff 2 this gives (1 − 0.5)² = 0.25.
    const float d = std::sqrt(dx * dx + dy * dy) / radius;
    return std::pow(1.0f - Clamp01(d), falloff);
}

}  // namespace

void PaintMask::Paint(float x, float y, float brushSize, float brushFalloff, float brushFlow,
                      float targetValue, float deltaTime) {
    // The texture may be absent or still have the width of an earlier size setting; Unpack makes
    // it fit before any texel is touched.
    if (!texture || texture->Width() != Width()) Unpack();
    engine::Texture2D& t = *texture.get();
    const int w = t.Width();
    const float cx = static_cast<float>(w) * x, cy = static_cast<float>(w) * y;
    // The scaled size serves as a radius: 32 on a 256-texel mask reaches 16 texels from the
    // centre.
    const float r =
        brushSize * static_cast<float>(w) / 512.0f;  // brush sizes are given for 512 texels
    const BrushRect b = Rect(cx, cy, r, w);
    for (int j = b.y0; j < b.y1; ++j)
        for (int i = b.x0; i < b.x1; ++i) {
            // Clamping the step to 1 keeps a long frame or strong flow from overshooting the
            // target.
            const float weight = Clamp01(
                Profile(cx - static_cast<float>(i), cy - static_cast<float>(j), r, brushFalloff) *
                brushFlow * deltaTime);
            const float red = t.LoadChannel(i, j, 0);
            // With red = 1, target 0 and weight 0.25 the texel becomes 0.75.
            t.StoreChannel(i, j, 0, red + weight * (targetValue - red));
        }
    t.Apply(false);
    Pack();
}

void PaintMask::Smooth(float x, float y, float brushSize, float brushFalloff, float brushFlow,
                       float /*targetValue*/, float deltaTime) {
    if (!texture || texture->Width() != Width()) Unpack();
    engine::Texture2D& t = *texture.get();
    const int w = t.Width();
    const float cx = static_cast<float>(w) * x, cy = static_cast<float>(w) * y;
    // Unlike in Paint, the brush size is not scaled by the mask width, so the same value covers a
    // larger share of a smaller mask.
    const BrushRect b = Rect(cx, cy, brushSize, w);
    const int reach = Nearest(brushSize);

    // The texels the stroke changes, and the averaging window around them (x −3 … +2, y −3 … 0).
    const int i0 = std::max(b.x0 - reach, 0), i1 = std::min(b.x1 + reach, w);
    // The range is widened by the radius on each side. With a falloff above 0, texels beyond the
    // radius get strength 0 and keep their value.
    const int j0 = std::max(b.y0 - reach, 0), j1 = std::min(b.y1 + reach, w);
    if (i0 >= i1 || j0 >= j1) return;
    // Averages read the texels as they were before the stroke, so the result does not depend on
    // the order the texels are visited in.
    const int sx0 = std::max(i0 - 3, 0), sx1 = std::min(i1 + 2, w - 1), sy0 = std::max(j0 - 3, 0);
    // sx1 is inclusive, hence the + 1, while j1 is exclusive. No rows past j1 are copied because
    // the window never looks ahead in y.
    const int sw = sx1 - sx0 + 1;
    std::vector<engine::Vector4> before(static_cast<std::size_t>(sw) *
                                        static_cast<std::size_t>(j1 - sy0));
    for (int j = sy0; j < j1; ++j)
        for (int i = sx0; i <= sx1; ++i)
            before[static_cast<std::size_t>(j - sy0) * static_cast<std::size_t>(sw) +
                   static_cast<std::size_t>(i - sx0)] = t.Load(i, j);
    auto at = [&](int i, int j) {
        return before[static_cast<std::size_t>(j - sy0) * static_cast<std::size_t>(sw) +
                      static_cast<std::size_t>(i - sx0)];
    };

    for (int j = j0; j < j1; ++j)
        for (int i = i0; i < i1; ++i) {
            // This may exceed 1; it is clamped where the texel is stored.
            const float strength = Profile(cx - static_cast<float>(i), cy - static_cast<float>(j),
                                           brushSize, brushFalloff) *
                                   brushFlow * deltaTime * 10;
            engine::Vector4 sum;
            float weightSum = 0;
            for (int dy = -3; dy <= 0; ++dy)
                for (int dx = -3; dx <= 2; ++dx) {
                    const int ni = i + dx, nj = j + dy;
                    // Neighbours off the mask are left out of both sums, so the average is not
                    // darkened at the edges: at texel (0, 0) only dx 0 … 2 with dy 0 remain.
                    if (ni < 0 || nj < 0 || ni >= w || nj >= w) continue;
                    // Neighbours are weighted by the brush profile around the texel itself, so a
                    // small brush narrows the blur: at size 2, a neighbour two texels away counts
                    // for nothing when the falloff is above 0.
                    const float nw = Profile(static_cast<float>(dx), static_cast<float>(dy),
                                             brushSize, brushFalloff);
                    sum = sum + at(ni, nj) * nw;
                    weightSum += nw;
                }
            if (weightSum <= 0) continue;
            const engine::Vector4 pixel = at(i, j);
            const engine::Vector4 average = sum * (1.0f / weightSum);
            t.Store(i, j, pixel + (average - pixel) * Clamp01(strength));
        }
    t.Apply(false);
    Pack();
}

}  // namespace rivlo
