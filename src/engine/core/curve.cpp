/*
 * Keeps keys sorted by time and evaluates the curve between the two keys around a given time.
 * Evaluate relies on that order for its binary search, so both SetKeys and AddKey preserve it.
 */
#include "engine/core/curve.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

Curve::Curve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

Curve Curve::Flat(std::initializer_list<std::pair<float, float>> points) {
    std::vector<Keyframe> keys;
    for (auto [t, v] : points) keys.push_back({t, v, 0, 0});
    return Curve(std::move(keys));
}

void Curve::SetKeys(std::vector<Keyframe> keys) {
    keys_ = std::move(keys);
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

void Curve::AddKey(Keyframe key) {
    // Finds the place after keys of equal time, so duplicates stay in insertion order, as with the
    // stable sort above.
    auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    keys_.insert(at, key);
}

float Curve::Evaluate(float t) const {
    if (keys_.empty()) return 0;
    if (keys_.size() == 1 || t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    auto upper = std::upper_bound(keys_.begin(), keys_.end(), t,
                                  [](float x, const Keyframe& k) { return x < k.time; });
    const Keyframe& k1 = *upper;
    const Keyframe& k0 = *(upper - 1);
    float span = k1.time - k0.time;
    if (span <= 0) return k1.value;
    // Tested before the arithmetic, where an infinite tangent times a zero weight would give NaN.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
    float s = (t - k0.time) / span;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor span. With
    // flat tangents from 0 to 10, s = 0.25 gives 1.5625.
    return h00 * k0.value + h10 * (k0.outTangent * span) + h01 * k1.value + h11 * (k1.inTangent * span);
}

}  // namespace engine
