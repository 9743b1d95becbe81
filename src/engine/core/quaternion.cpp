/*
 * Builds rotations from angles, directions and axes, blends between them and converts them back to
 * Euler angles. AngleAxis underlies Euler, and LookRotation falls back on FromToRotation when up
 * gives no usable side axis. Slerp and RotateTowards only choose a fraction and leave the blending
 * to SlerpUnclamped.
 */
#include "engine/core/quaternion.hpp"

#include <cmath>

#include "engine/core/mathf.hpp"

namespace engine {

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    float len = axis.Length();
    if (len < 1e-12f) return Identity();
    Vector3 n = axis / len;
    float half = degrees * mathf::kDeg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    Quaternion qx = AngleAxis(xDeg, Vector3::Right());
    Quaternion qy = AngleAxis(yDeg, Vector3::Up());
    Quaternion qz = AngleAxis(zDeg, Vector3::Forward());
    return qy * qx * qz;
}

float Angle(Quaternion a, Quaternion b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped. Rounding can push
    // it past 1, where acos would give NaN; the next line returns 0 there.
    float d = std::fabs(Dot(a.Normalized(), b.Normalized()));
    return d >= 1.0f ? 0.0f : 2.0f * std::acos(d) * mathf::kRad2Deg;
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.Normalized(), b = to.Normalized();
    if (a.SqrLength() == 0 || b.SqrLength() == 0) return Identity();
    float d = Dot(a, b);
    if (d >= 1.0f - 1e-6f) return Identity();
    if (d <= -1.0f + 1e-6f) {
        // Half turn about any axis perpendicular to a.
        Vector3 axis = Cross(Vector3::Right(), a);
        if (axis.SqrLength() < 1e-6f) axis = Cross(Vector3::Up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Cross(a, b);
    // The cross product has length sin and d is cos of the full angle, so normalising (sin, 1 +
    // cos) gives the half angle. At 90 degrees both parts are 1 and become 0.7071.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    float flen = forward.Length();
    if (flen < 1e-6f) return Identity();
    Vector3 zAxis = forward / flen;
    Vector3 xRaw = Cross(up, zAxis);
    float xlen = xRaw.Length();
    if (up.Length() < 1e-6f || xlen < 1e-6f) return FromToRotation(Vector3::Forward(), zAxis);
    Vector3 xAxis = xRaw / xlen;
    Vector3 yAxis = Cross(zAxis, xAxis);
    // Rotation matrix with columns x, y, z to quaternion.
    float m00 = xAxis.x, m01 = yAxis.x, m02 = zAxis.x;
    float m10 = xAxis.y, m11 = yAxis.y, m12 = zAxis.y;
    float m20 = xAxis.z, m21 = yAxis.z, m22 = zAxis.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch divides by four times a component known not to be near zero. A half turn about
    // up has trace -1 and m11 = 1, so s = 4 and y = 1.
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
    return q.Normalized();
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float d = Dot(a, b);
    // Negating b keeps its rotation but takes the shorter way round.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    if (d > 0.9995f) {
        // Nearly equal: normalised lerp avoids dividing by a tiny sine.
        Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                     a.w + (b.w - a.w) * t};
        return r.Normalized();
    }
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s;
    float wb = std::sin(t * theta) / s;
    Quaternion r{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    return r.Normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    return SlerpUnclamped(a, b, mathf::Clamp01(t));
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    float angle = Angle(from, to);
    // Also keeps the division below from a zero angle. With 90 degrees to go and a limit of 30,
    // the fraction is 1/3.
    if (angle <= 1e-6f) return to;
    return SlerpUnclamped(from, to, mathf::Clamp01(maxDegrees / angle));
}

Vector3 Quaternion::EulerAngles() const {
    Quaternion q = Normalized();
    Vector3 r = q * Vector3::Right();
    Vector3 u = q * Vector3::Up();
    Vector3 f = q * Vector3::Forward();
    float fy = mathf::Clamp(f.y, -1.0f, 1.0f);
    float ex = std::asin(-fy) * mathf::kRad2Deg;
    float ey, ez;
    // With forward straight up or down, the y and z turns share one axis and only their
    // combination is known. All of it goes to y, read from the rotated right axis, since f.x and
    // f.z are nearly zero.
    if (std::fabs(fy) > 0.999999f) {
        ez = 0;
        ey = std::atan2(-r.z, r.x) * mathf::kRad2Deg;
    } else {
        ey = std::atan2(f.x, f.z) * mathf::kRad2Deg;
        ez = std::atan2(r.y, u.y) * mathf::kRad2Deg;
    }
    return {mathf::WrapAngle360(ex), mathf::WrapAngle360(ey), mathf::WrapAngle360(ez)};
}

}  // namespace engine
