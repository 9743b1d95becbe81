#pragma once
// An axis-aligned rectangle in UI units (canvas pixels or screen pixels), origin bottom-left.
#include "engine/core/vector.hpp"

namespace engine {

struct Rect {
    Vector2 min;   // bottom-left corner
    Vector2 size;  // width and height; never negative for laid-out elements

    constexpr Vector2 max() const { return min + size; }
    constexpr Vector2 center() const { return min + size * 0.5f; }
    // Closed on all sides, so a point on a shared edge hits both neighbours; the hit test
    // then picks the one drawn on top.
    constexpr bool Contains(Vector2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    constexpr Rect Scaled(float s) const { return {min * s, size * s}; }
    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace engine
