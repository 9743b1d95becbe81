#pragma once
// Base of every collider. A collider belongs to the nearest enabled rigid body on its object or
// an ancestor (all such colliders form one compound shape that moves with the body); without
// one it is static. Triggers take no part in contacts and are skipped by ray casts.
#include <array>
#include <cstdint>

#include "engine/core/bounds.hpp"
#include "engine/core/matrix4x4.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

class Rigidbody;
class PhysicsWorld;
namespace physics_detail {
struct ColliderRecord;
}

enum class ColliderKind { Box, Sphere, Capsule, Mesh, HeightField };

// What the physics world compares each step to notice edited collider settings.
struct ColliderShapeKey {
    std::array<float, 12> values{};
    const void* data = nullptr;
    std::uint64_t version = 0;
    bool operator==(const ColliderShapeKey&) const = default;
};

class Collider : public Component {
public:
    bool isTrigger = false;
    float friction = 0.6f;    // combined with the other collider's as the geometric mean
    float bounciness = 0.0f;  // likewise

    // World-space bounding box of the shape.
    Bounds bounds() const { return ComputeBounds(transform().localToWorldMatrix()); }
    // The body this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    int layer() const;

    virtual ColliderKind kind() const = 0;
    // Settings and scale that define the shape; a change rebuilds it before the next step.
    ColliderShapeKey shapeKey() const;
    // The same, given the body the collider moves with (attachedRigidbody()), which the physics
    // world knows without searching the components of every ancestor.
    virtual ColliderShapeKey ShapeKeyFor(const Rigidbody* attached) const = 0;
    virtual Bounds ComputeBounds(const Matrix4x4& localToWorld) const = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    template <typename C>
    static void ReflectCommon(Reflector<C>& r) {
        r.Field("isTrigger", &Collider::isTrigger)
            .Field("friction", &Collider::friction)
            .Field("bounciness", &Collider::bounciness);
    }

private:
    friend class PhysicsWorld;
    physics_detail::ColliderRecord* record_ = nullptr;
};

// Lengths of the matrix's basis columns: the world scale of a transform.
Vector3 MatrixScale(const Matrix4x4& m);
// The absolute world scale that sizes collider shapes; unlike the matrix's, it does not
// change as the object turns.
Vector3 ShapeScale(const Transform& t);
// The box that holds the eight corners of a local box after a transform.
Bounds TransformBounds(const Matrix4x4& m, Vector3 localMin, Vector3 localMax);

}  // namespace engine
