#pragma once
// Small rotation helpers shared by the constraints. They are precise for tiny angles, where
// the general-purpose helpers round to identity, because an IK solve has to land exactly.
#include "engine/core/quaternion.hpp"
#include "engine/core/vector.hpp"

namespace engine::rigmath {

// Clamps a weight into 0..1; non-finite values count as 0.
float SanitizeWeight(float w);

// Shortest-arc rotation taking direction `from` to direction `to`; identity for zero vectors.
Quaternion ShortestArc(Vector3 from, Vector3 to);

// The part of v perpendicular to the unit direction n.
inline Vector3 Perpendicular(Vector3 v, Vector3 n) { return v - n * Dot(v, n); }

// Any unit vector perpendicular to the unit direction n.
Vector3 AnyPerpendicular(Vector3 n);

// Weighted mean of rotations, added one by one; signs are aligned to the first rotation so
// that q and -q count as the same rotation.
class RotationMean {
public:
    void Add(Quaternion q, float weight);
    bool empty() const { return !hasFirst_; }
    // Identity when nothing was added.
    Quaternion Result() const { return sum_.Normalized(); }

private:
    Quaternion sum_{0, 0, 0, 0};
    Quaternion first_;
    bool hasFirst_ = false;
};

// Share factor for a list of source weights: sources keep their weights while they sum to at
// most 1 (the rest stays with the input pose), and are scaled to sum to 1 beyond that.
// `total` receives the summed share (0..1).
template <typename Sources>
float SourceScale(const Sources& sources, float& total) {
    float sum = 0;
    for (const auto& s : sources)
        if (s.transform) sum += SanitizeWeight(s.weight);
    float scale = sum > 1 ? 1 / sum : 1;
    total = sum * scale;
    return scale;
}

}  // namespace engine::rigmath
