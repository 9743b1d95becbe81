#pragma once
// Unit quaternion rotations. A positive angle about up turns forward toward right; about right
// turns forward toward down; about forward turns right toward up (left-handed, +y up, +z forward).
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
    // Unit quaternion; a zero quaternion gives identity.
    Quaternion Normalized() const;
    float Norm() const;

    constexpr bool operator==(const Quaternion&) const = default;
};

Quaternion operator*(Quaternion a, Quaternion b);
Vector3 operator*(Quaternion q, Vector3 v);
float Dot(Quaternion a, Quaternion b);
// Angle in degrees between two rotations.
float Angle(Quaternion a, Quaternion b);

}  // namespace engine
