/*
 * Connects colliders to the physics world of their scene and supplies the scale and box helpers
 * for sizing shapes. Enabling a collider registers it there and disabling removes it. A shape key
 * requested without a body first finds that body by walking up the transforms.
 */
#include "engine/physics/collider.hpp"

#include <cmath>

#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"

namespace engine {

void Collider::OnEnable() {
    world().system<PhysicsWorld>().Add(*this);
}
void Collider::OnDisable() {
    world().system<PhysicsWorld>().Remove(*this);
}

int Collider::layer() const {
    return sceneObject().layer();
}

// The walk starts at the collider's own object, so a body there wins over an ancestor's. A
// disabled body is passed over and the search goes on upwards.
Rigidbody* Collider::attachedRigidbody() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Rigidbody* rb = t->sceneObject().GetComponent<Rigidbody>();
            rb && rb->isActiveAndEnabled())
            return rb;
    return nullptr;
}

ColliderShapeKey Collider::shapeKey() const {
    return ShapeKeyFor(attachedRigidbody());
}

Vector3 MatrixScale(const Matrix4x4& m) {
    auto column = [&](int c) { return Vector3(m.m[0][c], m.m[1][c], m.m[2][c]).Length(); };
    return {column(0), column(1), column(2)};
}

Vector3 ShapeScale(const Transform& t) {
    Vector3 s = t.lossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// Taking absolute matrix entries gives the half-size along each world axis without transforming
// eight corners: half-sizes (1, 2, 3) turned 90 degrees about y become (3, 2, 1).
Bounds TransformBounds(const Matrix4x4& m, Vector3 localMin, Vector3 localMax) {
    Vector3 c = (localMin + localMax) * 0.5f;
    Vector3 e = (localMax - localMin) * 0.5f;
    Vector3 wc = m.MultiplyPoint3x4(c);
    Vector3 we;
    for (int i = 0; i < 3; ++i) {
        float v =
            std::fabs(m.m[i][0]) * e.x + std::fabs(m.m[i][1]) * e.y + std::fabs(m.m[i][2]) * e.z;
        (i == 0 ? we.x : (i == 1 ? we.y : we.z)) = v;
    }
    Bounds b;
    b.center = wc;
    b.extents = we;
    return b;
}

}  // namespace engine
