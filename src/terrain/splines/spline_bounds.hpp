#pragma once
// Small helpers the spline stamps share.
#include "engine/core/bounds.hpp"

namespace rivlo {

// A cached box counts as not yet computed when its centre and size are both zero.
inline bool IsUnsetBounds(const engine::Bounds& b) {
    constexpr float kEpsilon = 9.9999994e-11f;
    return b.center.SqrLength() < kEpsilon && b.size().SqrLength() < kEpsilon;
}

}  // namespace rivlo
