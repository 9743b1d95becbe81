/*
 * Stores a box as centre and half sizes and derives its corners on demand for overlap tests and
 * growth. Growing to include something goes through the corners and rebuilds the box with
 * FromMinMax.
 */
#pragma once
// Axis-aligned box given by centre and extents (half sizes). Intervals are closed.
#include "engine/core/vector.hpp"

namespace engine {

struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    constexpr Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}
    // The corners are not sorted: lo must not exceed hi on an axis, or the extents turn negative
    // and Contains fails for every point.
    static constexpr Bounds FromMinMax(Vector3 lo, Vector3 hi) { return Bounds((lo + hi) * 0.5f, hi - lo); }

    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    constexpr Vector3 size() const { return extents * 2.0f; }

    // True when the boxes share at least one point (touching faces count).
    constexpr bool Intersects(const Bounds& o) const {
        Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
        return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
    }
    constexpr bool Contains(Vector3 p) const {
        Vector3 a0 = min(), a1 = max();
        return p.x >= a0.x && p.x <= a1.x && p.y >= a0.y && p.y <= a1.y && p.z >= a0.z && p.z <= a1.z;
    }
    // A box from 0 to 2 on an axis, given a point at 5, becomes centre 2.5 with extent 2.5.
    constexpr void Encapsulate(Vector3 p) { *this = FromMinMax(Min(min(), p), Max(max(), p)); }
    constexpr void Encapsulate(const Bounds& o) {
        *this = FromMinMax(Min(min(), o.min()), Max(max(), o.max()));
    }
    // The amount is added to the full size, so each face moves out by half of it.
    constexpr void Expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }
    constexpr bool operator==(const Bounds&) const = default;
};

}  // namespace engine
