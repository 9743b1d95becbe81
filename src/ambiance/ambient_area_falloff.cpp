// The falloff shapes of an ambient area.
#include <algorithm>
#include <cmath>

#include "ambiance/ambient_area.hpp"
#include "engine/core/mathf.hpp"
#include "engine/scene/transform.hpp"

namespace rivlo {

namespace {
using engine::mathf::Clamp01;

// Smoothstep of the clamped value.
float Smooth(float f) {
    const float c = Clamp01(f);
    // Flattens both ends of a fade: 0.25 becomes 0.0625 * 2.5 = 0.156, while 0, 0.5 and 1 stay as
    // they are.
    return c * c * (3 - 2 * c);
}

// The nearest-point search of a `Spline` area: pieces per curve and refinements.
constexpr int kSearchResolution = 4;
constexpr int kSearchIterations = 2;
}  // namespace

float AmbientArea::GetFalloff(engine::Vector3 worldPos) const {
    switch (falloff) {
        case AmbianceFalloff::Global: return volume;
        case AmbianceFalloff::Range: {
            const engine::Vector3 p = transform().InverseTransformPoint(worldPos);
            const float d = 2 * p.Length();  // 1 on the local sphere of radius 0.5
            // With falloffParams.x = 0.8, a point 0.45 from the local centre has d = 0.9 and f =
            // 0.5. The lower limit on the divisor avoids dividing by zero when falloffParams.x is
            // 1.
            const float f = 1 - Clamp01((d - falloffParams.x) / std::max(1 - falloffParams.x, 0.001f));
            return volume * Smooth(f);
        }
        case AmbianceFalloff::Box: {
            const engine::Vector3 p = transform().InverseTransformPoint(worldPos);
            const engine::Vector3 a(Clamp01(std::fabs(p.x)), Clamp01(std::fabs(p.y)), Clamp01(std::fabs(p.z)));
            const float m = std::max({a.x, a.y, a.z});
            // Adding the largest coordinate to all three makes a rounded box. Along an axis l is x
            // * sqrt(6), so the level reaches 0 at about 0.41; along the diagonal it does so at
            // about 0.29 per coordinate.
            const float l = engine::Vector3(a.x + m, a.y + m, a.z + m).Length();
            const float f = 1 - Clamp01((l - falloffParams.x) / std::max(1 - falloffParams.x, 0.01f));
            return volume * Smooth(f);
        }
        case AmbianceFalloff::Spline: return SplineFalloff(worldPos);
        case AmbianceFalloff::SplineArea: return SplineAreaFalloff(worldPos);
    }
    return 0;
}

float AmbientArea::SplineFalloff(engine::Vector3 worldPos) const {
    if (!nativeSplineAlloc) return 0;
    const float full = falloffParams.x, silent = falloffParams.y;
    float best = 0;
    for (std::size_t i = 0; i < nativeSplines.size(); ++i) {
        if (!nativeSplineBounds[i].Contains(worldPos)) continue;
        const float d = nativeSplines[i].GetNearestPoint(worldPos, kSearchResolution, kSearchIterations).distance;
        // No other spline can give more than the full level, so the search ends here.
        if (d <= full) return volume;
        // The fade is linear, without Smooth: falloffParams (0.8, 1) and d = 0.9 give 0.5.
        // Overlapping splines do not add up; the strongest counts.
        if (silent > 0 && d <= full + silent)
            best = std::max(best, 1 - Clamp01((d - full) / std::max(silent - full, 0.001f)));
    }
    return volume * best;
}

float AmbientArea::HeightFactor(float y) const {
    if (worldHeightRange.x == 0 && worldHeightRange.y == 0) return 1;
    const float lo = worldHeightRange.x, hi = worldHeightRange.y;
    const float below = worldHeightFalloff.x, above = worldHeightFalloff.y;
    // Fades over [lo - below, lo] and [hi, hi + above], at any height.
    if (y < lo) return Clamp01((y - (lo - below)) / std::max(below, 0.001f));
    // A band top of 10 with a fade of 2 gives 0.5 at y = 11. A fade of 0 becomes one millimetre,
    // in effect a hard edge.
    if (y > hi) return 1 - Clamp01((y - hi) / std::max(above, 0.001f));
    return 1;
}

float AmbientArea::SplineAreaFalloff(engine::Vector3 worldPos) const {
    if (!nativeSplineLutAlloc) return 0;
    // The outlines lie at y = 0 and IsPointInsideSpline measures distance in all three axes, so
    // the height has to be dropped first.
    const engine::Vector3 ground(worldPos.x, 0, worldPos.z);
    const float full = falloffParams.x, silent = falloffParams.y;
    float best = 0;
    for (std::size_t i = 0; i < nativeSplineLut.size(); ++i) {
        const std::vector<engine::Vector3>& outline = nativeSplineLut[i];
        if (outline.empty() || !nativeSplineBounds[i].Contains(ground)) continue;
        const float h = HeightFactor(worldPos.y);
        // The height factor is the same for every outline, so a zero settles the result for the
        // whole area.
        if (h <= 0) return 0;
        const float s = IsPointInsideSpline(ground, outline);
        if (s < 0) return volume;
        best = std::max(best, h * (1 - Clamp01((s - full) / std::max(silent - full, 0.001f))));
    }
    return volume * best;
}

// The distance is to the samples, not to the edges between them, so it is only as fine as the
// sampling.
float AmbientArea::IsPointInsideSpline(engine::Vector3 point, std::span<const engine::Vector3> points) {
    if (points.empty()) return 0;
    float nearest = (point - points[0]).SqrLength();
    if (points.size() < 2) return std::sqrt(nearest);
    bool inside = false;
    // Every edge of the closed outline, the one from the last sample back to the first included.
    for (std::size_t i = 0, n = points.size(); i < n; ++i) {
        const engine::Vector3 a = points[i == 0 ? n - 1 : i - 1];
        const engine::Vector3 b = points[i];
        nearest = std::min(nearest, (point - b).SqrLength());
        // Counts the edges crossed by a ray towards +x; an odd number means inside. Using <= on
        // both ends counts a shared corner once and skips edges of constant z, which would divide
        // by zero below. For a square from (0, 0) to (4, 4), the point (1, 1) crosses only the
        // side x = 4.
        if ((a.z <= point.z) != (b.z <= point.z)) {
            const float crossX = a.x + (point.z - a.z) * (b.x - a.x) / (b.z - a.z);
            if (point.x < crossX) inside = !inside;
        }
    }
    const float d = std::sqrt(nearest);
    return inside ? -d : d;
}

}  // namespace rivlo
