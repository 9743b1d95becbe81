#pragma once
// Rotation arithmetic shared by the road jobs: the axes of a unit rotation, the road's look
// rotation, its normalise and slerp rules, and the lookup into a spline cache. Everything is
// inline and allocation free, because the bend jobs call it once per vertex.
#include <cmath>
#include <span>

#include "engine/core/quaternion.hpp"
#include "engine/core/vector.hpp"

namespace rivlo {

struct QuatUtil {
    // The rotated (0, 0, 1), (0, 1, 0) and (1, 0, 0) of a unit rotation.
    static engine::Vector3 ExtractForward(engine::Quaternion q) {
        return {2 * (q.x * q.z + q.w * q.y), 2 * (q.y * q.z - q.w * q.x), 1 - 2 * (q.x * q.x + q.y * q.y)};
    }
    static engine::Vector3 ExtractUp(engine::Quaternion q) {
        return {2 * (q.x * q.y - q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z), 2 * (q.y * q.z + q.w * q.x)};
    }
    static engine::Vector3 ExtractLeft(engine::Quaternion q) {
        return {1 - 2 * (q.y * q.y + q.z * q.z), 2 * (q.x * q.y + q.w * q.z), 2 * (q.x * q.z - q.w * q.y)};
    }
};

namespace road_math {

// Zero for vectors whose squared length is not above the smallest normal float.
inline engine::Vector3 Normalize(engine::Vector3 v) {
    float sq = v.SqrLength();
    if (sq <= 1.1754944e-38f) return {};
    return v / std::sqrt(sq);
}

// The rotation whose columns are x = normalise(up x forward), y = forward x x, z = forward.
// A forward parallel to up has no such frame: `ok` turns false and the result is not usable.
inline engine::Quaternion LookRotation(engine::Vector3 f, engine::Vector3 u, bool* ok = nullptr) {
    engine::Vector3 c = engine::Cross(u, f);
    float len = c.Length();
    if (ok) *ok = len > 1e-12f && std::isfinite(len);
    engine::Vector3 x = c / len;
    engine::Vector3 y = engine::Cross(f, x);
    float m00 = x.x, m01 = y.x, m02 = f.x;
    float m10 = x.y, m11 = y.y, m12 = f.y;
    float m20 = x.z, m21 = y.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    engine::Quaternion q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q;
}

// Spherical interpolation; the nearer of q2 and -q2, and a normalised lerp for close rotations.
inline engine::Quaternion Slerp(engine::Quaternion a, engine::Quaternion b, float f) {
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (dot < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }
    float wa, wb;
    if (dot < 0.9995f) {
        float theta = std::acos(dot);
        float sinTheta = std::sin(theta);
        wa = std::sin((1 - f) * theta) / sinTheta;
        wb = std::sin(f * theta) / sinTheta;
    } else {
        wa = 1 - f;
        wb = f;
    }
    engine::Quaternion q{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    if (dot >= 0.9995f) {
        float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        if (len > 0) q = {q.x / len, q.y / len, q.z / len, q.w / len};
    }
    return q;
}

inline float Lerp(float a, float b, float f) { return a + (b - a) * f; }
inline engine::Vector3 LerpUnclamped(engine::Vector3 a, engine::Vector3 b, float f) { return a + (b - a) * f; }
inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

inline float Get(engine::Vector3 v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }
inline void Set(engine::Vector3& v, int axis, float value) { (axis == 0 ? v.x : (axis == 1 ? v.y : v.z)) = value; }

}  // namespace road_math
}  // namespace rivlo
