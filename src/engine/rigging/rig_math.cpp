/*
 * Builds shortest-arc rotations, sums weighted quaternions and clamps weights for the constraints'
 * solves.
 */
#include "engine/rigging/rig_math.hpp"

#include <cmath>

namespace engine::rigmath {

Quaternion ShortestArc(Vector3 from, Vector3 to) {
    Vector3 a = from.Normalized(), b = to.Normalized();
    if (a.SqrLength() == 0 || b.SqrLength() == 0) return Quaternion::Identity();
    float d = Dot(a, b);
    // For opposite directions the cross product and 1 + d both approach zero and give no usable
    // axis.
    if (d < -1.0f + 1e-6f) return Quaternion::AngleAxis(180.0f, AnyPerpendicular(a));
    Vector3 c = Cross(a, b);
    // At 90 degrees the cross product has length 1 and w is 1, so normalising gives 0.707 for
    // each, the half-angle values.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Vector3 AnyPerpendicular(Vector3 n) {
    Vector3 p = Cross(n, Vector3::Up());
    if (p.SqrLength() < 1e-6f) p = Cross(n, Vector3::Right());
    return p.Normalized();
}

void RotationMean::Add(Quaternion q, float weight) {
    if (!hasFirst_) {
        first_ = q;
        hasFirst_ = true;
    }
    if (Dot(q, first_) < 0) weight = -weight;
    sum_ = {sum_.x + q.x * weight, sum_.y + q.y * weight, sum_.z + q.z * weight, sum_.w + q.w * weight};
}

float SanitizeWeight(float w) {
    if (!std::isfinite(w) || w <= 0) return 0;
    return w >= 1 ? 1 : w;
}

}  // namespace engine::rigmath
