/*
 * Turns box, sphere and capsule settings into shape keys, world sizes and world bounds, and
 * registers their fields with the limits for loaded values. Keys and world sizes take the scale
 * from the object's own transform, while bounds take it from the matrix passed in, so bounds
 * follow whatever pose the caller supplies. The capsule helpers take the scale as an argument so
 * that both routes share one formula.
 */
#include "engine/physics/primitive_colliders.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_object.hpp"

namespace engine {

namespace {
// The meaning of a, b and c depends on the collider kind, and unused slots are zero. The trigger
// flag is part of the key, so toggling it changes the key even when the dimensions stay the same.
ColliderShapeKey KeyOf(Vector3 center, Vector3 scale, float a, float b, float c, bool trigger) {
    ColliderShapeKey k;
    k.values = {center.x, center.y, center.z, scale.x, scale.y,
                scale.z,  a,        b,        c,       trigger ? 1.0f : 0.0f,
                0,        0};
    return k;
}
// Collider sizes from files: above 0, and past 10,000 km surely a typo.
constexpr double kMaxColliderLength = 1e7;
const FieldRule kColliderLength = FieldRule::Above(0, kMaxColliderLength);
float Largest(float a, float b) {
    return std::max(std::fabs(a), std::fabs(b));
}
}  // namespace

// ---------------------------------------------------------------------------------------------

void BoxCollider::Reflect(Reflector<BoxCollider>& r) {
    ReflectCommon(r);
    r.Field("center", &BoxCollider::center).Field("size", &BoxCollider::size).Rule(kColliderLength);
}

ColliderShapeKey BoxCollider::ShapeKeyFor(const Rigidbody*) const {
    return KeyOf(center, ShapeScale(transform()), size.x, size.y, size.z, isTrigger);
}

Bounds BoxCollider::ComputeBounds(const Matrix4x4& m) const {
    // Absolute values keep the minimum corner below the maximum for a negative size: -2 gives a
    // half extent of 1.
    Vector3 h(std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f);
    return TransformBounds(m, center - h, center + h);
}

// ---------------------------------------------------------------------------------------------

void SphereCollider::Reflect(Reflector<SphereCollider>& r) {
    ReflectCommon(r);
    r.Field("center", &SphereCollider::center).Field("radius", &SphereCollider::radius).Rule(kColliderLength);
}

float SphereCollider::worldRadius() const {
    Vector3 s = ShapeScale(transform());
    // A sphere stays a sphere under uneven scale: radius 0.5 with scale (1, 3, 2) gives 1.5.
    return std::fabs(radius) * std::max({s.x, s.y, s.z});
}

ColliderShapeKey SphereCollider::ShapeKeyFor(const Rigidbody*) const {
    return KeyOf(center, ShapeScale(transform()), radius, 0, 0, isTrigger);
}

Bounds SphereCollider::ComputeBounds(const Matrix4x4& m) const {
    Vector3 s = MatrixScale(m);
    float r = std::fabs(radius) * std::max({s.x, s.y, s.z});
    return Bounds(m.MultiplyPoint3x4(center), Vector3(r, r, r) * 2.0f);
}

// ---------------------------------------------------------------------------------------------

void CapsuleCollider::Reflect(Reflector<CapsuleCollider>& r) {
    ReflectCommon(r);
    // Height may be 0, unlike the radius, because the half segment is clamped and the capsule then
    // becomes a sphere.
    r.Field("center", &CapsuleCollider::center)
        .Field("radius", &CapsuleCollider::radius)
        .Rule(kColliderLength)
        .Field("height", &CapsuleCollider::height)
        .Rule(FieldRule::Between(0, kMaxColliderLength))
        .Field("direction", &CapsuleCollider::direction)
        .Rule(FieldRule::Between(0, 2));
}

namespace {
float CapsuleRadius(const CapsuleCollider& c, Vector3 s) {
    int a = c.axis();
    // Only the two axes across the capsule widen it. Along y, radius 0.5 with scale (2, 5, 3)
    // gives 1.5.
    float r = a == 0 ? Largest(s.y, s.z) : (a == 1 ? Largest(s.x, s.z) : Largest(s.x, s.y));
    return std::fabs(c.radius) * r;
}
float CapsuleHalfSegment(const CapsuleCollider& c, Vector3 s) {
    float len = std::fabs(c.height) * s[c.axis()];
    // Height 2 and radius 0.5 at unit scale leave 0.5. Height 0.6 would give -0.2, so it is
    // clamped to 0.
    return std::max(0.0f, len * 0.5f - CapsuleRadius(c, s));
}
Vector3 AxisVector(int a) {
    return a == 0 ? Vector3::Right() : (a == 1 ? Vector3::Up() : Vector3::Forward());
}
}  // namespace

float CapsuleCollider::worldRadius() const {
    return CapsuleRadius(*this, ShapeScale(transform()));
}

float CapsuleCollider::worldHalfSegment() const {
    return CapsuleHalfSegment(*this, ShapeScale(transform()));
}

ColliderShapeKey CapsuleCollider::ShapeKeyFor(const Rigidbody*) const {
    // Uses axis() rather than the raw direction, so an out-of-range direction shares its key with
    // 1.
    return KeyOf(center, ShapeScale(transform()), radius, height, static_cast<float>(axis()),
                 isTrigger);
}

Bounds CapsuleCollider::ComputeBounds(const Matrix4x4& m) const {
    Vector3 s = MatrixScale(m);
    float r = CapsuleRadius(*this, s);
    float half = CapsuleHalfSegment(*this, s);
    Vector3 c = m.MultiplyPoint3x4(center);
    // The half length is already in world units, so the matrix's scale is normalized away first.
    Vector3 dir = m.MultiplyVector(AxisVector(axis())).Normalized() * half;
    Vector3 rr(r, r, r);
    return Bounds::FromMinMax(Min(c - dir, c + dir) - rr, Max(c - dir, c + dir) + rr);
}

}  // namespace engine
