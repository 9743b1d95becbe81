/*
 * Vector and angle helpers without state of their own. Those that divide by a length first test
 * for a tiny one and return a fixed fallback, so degenerate input gives no division by zero.
 */
#include "bike/bike_math.hpp"

#include <cmath>
#include <limits>

#include "engine/core/mathf.hpp"

namespace rivlo {

using engine::Vector3;

namespace {
constexpr float kNormalizeEpsilon = 0.00001f;
constexpr float kAngleEpsilon = 1e-15f;
constexpr float kSmallestNormal = std::numeric_limits<float>::min();

// x wrapped into 0 ... 360; the clamp catches the rounding of floor for tiny negative x.
float wrap360(float x) {
    // For x = -90 the floor is -1, which gives 270.
    return engine::mathf::Clamp(x - std::floor(x / 360.0f) * 360.0f, 0.0f, 360.0f);
}
}  // namespace

Vector3 normalizeOrZero(Vector3 v) {
    float length = v.Length();
    return length > kNormalizeEpsilon ? v / length : Vector3::Zero();
}

Vector3 projectOntoPlane(Vector3 v, Vector3 n) {
    float sqr = Dot(n, n);
    if (sqr < kSmallestNormal) return v;
    return v - n * Dot(v, n) / sqr;
}

Vector3 projectOntoAxis(Vector3 v, Vector3 n) {
    float sqr = Dot(n, n);
    if (sqr < kSmallestNormal) return Vector3::Zero();
    return n * Dot(v, n) / sqr;
}

float angleBetween(Vector3 a, Vector3 b) {
    float d = std::sqrt(a.SqrLength() * b.SqrLength());
    if (d < kAngleEpsilon) return 0.0f;
    // Rounding can push the cosine of parallel vectors just past 1, where acos would return NaN;
    // hence the clamp.
    return std::acos(engine::mathf::Clamp(Dot(a, b) / d, -1.0f, 1.0f)) * engine::mathf::kRad2Deg;
}

float stepToward(float current, float target, float maxStep) {
    float difference = target - current;
    if (std::fabs(difference) <= maxStep) return target;
    return current + maxStep * (difference >= 0.0f ? 1.0f : -1.0f);
}

float blendAngle(float a, float b, float t) {
    float d = wrap360(b - a);
    // From 10 to 350 the wrapped difference is 340, which becomes -20. Exactly 180 stays positive,
    // so opposite angles blend upward.
    if (d > 180.0f) d -= 360.0f;
    return a + d * clamp01(t);
}

Vector3 clampLength(Vector3 v, float max) {
    if (v.SqrLength() <= max * max) return v;
    // The length cannot be zero here, since its square exceeds max * max.
    return v / v.Length() * max;
}

float clamp01(float x) {
    return engine::mathf::Clamp01(x);
}

}  // namespace rivlo
