#pragma once
// A collider over triangle geometry: concave (static or kinematic use) or its convex hull.
// A moving, non-kinematic body always uses the convex hull.
#include <memory>

#include "engine/physics/collider.hpp"
#include "engine/physics/physics_types.hpp"

namespace engine {

class MeshCollider : public Collider {
public:
    static constexpr const char* kTypeName = "MeshCollider";
    static constexpr const char* kDescription = "A collider shaped by a mesh (static triangles, or a convex hull for moving bodies).";
    std::shared_ptr<const PhysicsMesh> mesh;
    bool convex = false;

    void SetMesh(std::shared_ptr<const PhysicsMesh> m) {
        mesh = std::move(m);
        Refresh();
    }
    // Rebuilds the shape before the next step after the mesh was edited in place.
    void Refresh() { ++version_; }

    ColliderKind kind() const override { return ColliderKind::Mesh; }
    ColliderShapeKey ShapeKeyFor(const Rigidbody* attached) const override;
    Bounds ComputeBounds(const Matrix4x4& localToWorld) const override;
    static void Reflect(Reflector<MeshCollider>& r);

private:
    std::uint64_t version_ = 0;
};

}  // namespace engine
