#pragma once
// Box, sphere and capsule colliders. Sizes are in the object's local units and follow its scale.
#include "engine/physics/collider.hpp"

namespace engine {

class BoxCollider : public Collider {
public:
    static constexpr const char* kTypeName = "BoxCollider";
    static constexpr const char* kDescription = "A box-shaped collider, centred on its object (size in metres).";
    Vector3 center;
    Vector3 size = Vector3::One();

    ColliderKind kind() const override { return ColliderKind::Box; }
    ColliderShapeKey ShapeKeyFor(const Rigidbody* attached) const override;
    Bounds ComputeBounds(const Matrix4x4& localToWorld) const override;
    static void Reflect(Reflector<BoxCollider>& r);
};

class SphereCollider : public Collider {
public:
    static constexpr const char* kTypeName = "SphereCollider";
    static constexpr const char* kDescription = "A sphere-shaped collider (radius in metres).";
    Vector3 center;
    float radius = 0.5f;

    // The radius in world units: the largest axis of the object's scale wins.
    float worldRadius() const;
    ColliderKind kind() const override { return ColliderKind::Sphere; }
    ColliderShapeKey ShapeKeyFor(const Rigidbody* attached) const override;
    Bounds ComputeBounds(const Matrix4x4& localToWorld) const override;
    static void Reflect(Reflector<SphereCollider>& r);
};

// A capsule along one local axis (direction 0 = x, 1 = y, 2 = z); height is the full length
// including both caps and is never less than twice the radius.
class CapsuleCollider : public Collider {
public:
    static constexpr const char* kTypeName = "CapsuleCollider";
    static constexpr const char* kDescription = "A capsule-shaped collider (radius and height in metres, along one axis).";
    Vector3 center;
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    // World radius and the half length of the inner segment (between the cap centres).
    float worldRadius() const;
    float worldHalfSegment() const;
    int axis() const { return direction < 0 || direction > 2 ? 1 : direction; }
    ColliderKind kind() const override { return ColliderKind::Capsule; }
    ColliderShapeKey ShapeKeyFor(const Rigidbody* attached) const override;
    Bounds ComputeBounds(const Matrix4x4& localToWorld) const override;
    static void Reflect(Reflector<CapsuleCollider>& r);
};

}  // namespace engine
