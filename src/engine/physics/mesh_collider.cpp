/*
 * Gives a mesh collider its reflected settings, the key that reveals shape changes, and its world
 * box.
 */
#include "engine/physics/mesh_collider.hpp"

#include "engine/physics/rigidbody.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

void MeshCollider::Reflect(Reflector<MeshCollider>& r) {
    ReflectCommon(r);
    r.Field("convex", &MeshCollider::convex);
}

ColliderShapeKey MeshCollider::ShapeKeyFor(const Rigidbody* attached) const {
    ColliderShapeKey k;
    Vector3 s = ShapeScale(transform());
    // A concave mesh becomes its hull on a moving body, so gaining or losing one rebuilds it.
    const Rigidbody* rb = convex ? nullptr : attached;
    float moving = rb && !rb->isKinematic ? 1.0f : 0.0f;
    k.values = {s.x, s.y, s.z, convex ? 1.0f : 0.0f, isTrigger ? 1.0f : 0.0f, moving, 0, 0, 0,
                0,   0,   0};
    // The mesh is compared by address, so vertices edited in place change the key only if version_
    // changes too.
    k.data = mesh.get();
    k.version = version_;
    return k;
}

Bounds MeshCollider::ComputeBounds(const Matrix4x4& m) const {
    // Without vertices the box has zero size and sits at the object's position.
    if (!mesh || mesh->vertices.empty()) return Bounds(m.GetPosition(), Vector3::Zero());
    Vector3 p = m.MultiplyPoint3x4(mesh->vertices[0]);
    // Starting from a real vertex keeps the world origin out of the box.
    Vector3 lo = p, hi = p;
    for (const Vector3& v : mesh->vertices) {
        p = m.MultiplyPoint3x4(v);
        lo = Min(lo, p);
        hi = Max(hi, p);
    }
    return Bounds::FromMinMax(lo, hi);
}

}  // namespace engine
