#pragma once
// How a stamp's heights meet the heights already composed. h is the existing height, t the
// stamp's height (both normalised, 1 = RealHeight), s the stamp value (0 … 1 after remapping)
// and `blend` the stamp's blend amount:
//   Override t          Max max(h, t)         Min min(h, t)        Add h + t
//   Subtract h − t      Multiply h · s        Average (h + t) / 2  Difference |h − t|
//   SqrtMultiply √(h · t), 0 where h · t < 0  Blend h + (t − h) · blend
#include <cmath>
#include <span>

#include "engine/scene/field_type.hpp"

namespace rivlo {

enum class CombineMode {
    Override = 0,
    Max = 1,
    Min = 2,
    Add = 3,
    Subtract = 4,
    Multiply = 5,
    Average = 6,
    Difference = 7,
    SqrtMultiply = 8,
    Blend = 9
};

std::span<const engine::EnumEntry> EnumEntries(CombineMode*);

inline float CombineHeights(CombineMode mode, float h, float t, float s, float blend) {
    switch (mode) {
        case CombineMode::Override: return t;
        case CombineMode::Max: return h > t ? h : t;
        case CombineMode::Min: return h < t ? h : t;
        case CombineMode::Add: return h + t;
        case CombineMode::Subtract: return h - t;
        case CombineMode::Multiply: return h * s;
        case CombineMode::Average: return (h + t) * 0.5f;
        case CombineMode::Difference: return std::fabs(h - t);
        case CombineMode::SqrtMultiply: return h * t > 0.0f ? std::sqrt(h * t) : 0.0f;
        case CombineMode::Blend: return h + (t - h) * blend;
    }
    return h;
}

// The mode of an integer or float property; unknown values fall back to Max.
inline CombineMode CombineModeOf(int v) {
    return v >= 0 && v <= 9 ? static_cast<CombineMode>(v) : CombineMode::Max;
}

}  // namespace rivlo
