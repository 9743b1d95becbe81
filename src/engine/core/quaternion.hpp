#pragma once
// Unit quaternion rotations. A positive angle about up turns forward toward right; about right
// turns forward toward down; about forward turns right toward up (left-handed, +y up, +z forward).
#include <cmath>

#include "engine/core/vector.hpp"

namespace engine {

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }

    // Rotation of `degrees` about `axis`; the axis is normalised, a zero axis gives identity.
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    // Rotation applied about z, then x, then y (degrees): q = qy * qx * qz.
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(Vector3 deg) { return Euler(deg.x, deg.y, deg.z); }
    // Forward along f, up as close to u as f allows. |f| ~ 0 gives identity; |u| ~ 0 or u
    // parallel to f gives the shortest-arc rotation from +z to f.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
    // Shortest-arc rotation taking direction `from` to direction `to`.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    // Spherical interpolation along the shortest arc, fraction clamped to 0..1.
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    // Rotates from toward to by at most maxDegrees.
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);

    // Euler angles (degrees) in the z-x-y order of Euler(), each wrapped into [0, 360).
    Vector3 EulerAngles() const;
    Quaternion Inverse() const { return {-x, -y, -z, w}; }
    // Unit quaternion; a zero (or not finite) quaternion gives identity.
    Quaternion Normalized() const {
        const float n = Norm();
        if (n < 1e-12f || !std::isfinite(n)) return Identity();
        return {x / n, y / n, z / n, w / n};
    }
    float Norm() const { return std::sqrt(x * x + y * y + z * z + w * w); }

    constexpr bool operator==(const Quaternion&) const = default;
};

// The small operations are inline: transforms and physics call them many times a frame.
inline Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

inline Vector3 operator*(Quaternion q, Vector3 v) {
    // v' = v + 2w(u x v) + 2 u x (u x v), with u the vector part.
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

inline float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// Angle in degrees between two rotations.
float Angle(Quaternion a, Quaternion b);

}  // namespace engine
