/*
 * Works out the camera pose and projection for a world and builds the matrices to go with them.
 * FindRenderView copies the active camera's settings when there is one, held within ranges the
 * projection can use; otherwise it gathers bounds from the hierarchy and backs off until their
 * bounding sphere fits. The matrix functions keep no state and work on column vectors, so in a
 * product the right-hand matrix acts first.
 */
#include "engine/render/gl/render_view.hpp"

#include <algorithm>
#include <cmath>

#include "engine/camera/camera.hpp"
#include "engine/core/bounds.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/world.hpp"

namespace engine {

namespace {

// The first box replaces `bounds` rather than growing it, so the value it started with never
// counts.
void Add(const Bounds& b, Bounds& bounds, bool& any) {
    if (any) {
        bounds.Encapsulate(b);
    } else {
        bounds = b;
        any = true;
    }
}

// What the scene draws, or (with `moving`) only its bodies that move.
void GatherBounds(const SceneObject& object, bool moving, Bounds& bounds, bool& any) {
    // Returning here leaves out the whole subtree, not just this object.
    if (!object.activeInHierarchy()) return;
    if (moving) {
        if (auto* c = object.GetComponent<Collider>(); c && c->isActiveAndEnabled() && !c->isTrigger && c->attachedRigidbody())
            Add(c->bounds(), bounds, any);
    } else if (auto* r = object.GetComponent<MeshRenderer>(); r && r->isActiveAndEnabled()) {
        Add(r->bounds(), bounds, any);
    } else if (auto* c = object.GetComponent<Collider>(); c && c->isActiveAndEnabled() && !c->isTrigger) {
        Add(c->bounds(), bounds, any);
    }
    for (const Transform* child : object.transform().children()) GatherBounds(child->sceneObject(), moving, bounds, any);
}

}  // namespace

Camera* FindActiveCamera(const World& world) { return Camera::Main(world); }

RenderView FindRenderView(const World& world) {
    RenderView view;
    if (const Camera* camera = FindActiveCamera(world)) {
        view.position = camera->viewPosition();
        view.rotation = camera->viewRotation();
        view.fieldOfView = camera->fieldOfView;
        view.nearClip = camera->nearClipPlane;
        view.farClip = camera->farClipPlane;
        // A scene file may hold any numbers; keep the projection finite.
        view.fieldOfView = std::clamp(view.fieldOfView, 1.0f, 179.0f);
        // A far plane at least twice as far as the near one keeps farClip - nearClip, a divisor in
        // PerspectiveMatrix, above zero: 0 and 0 become 0.001 and 0.002.
        view.nearClip = std::max(view.nearClip, 0.001f);
        view.farClip = std::max(view.farClip, view.nearClip * 2);
        view.fromCamera = true;
        return view;
    }
    // The moving bodies when there are any (the bike rather than the whole world), else all.
    Bounds bounds;
    bool any = false;
    for (const SceneObject* root : world.roots()) GatherBounds(*root, true, bounds, any);
    if (any) bounds.Expand(4);
    for (const SceneObject* root : world.roots())
        if (!any) GatherBounds(*root, false, bounds, any);
    if (!any) bounds = Bounds({0, 0, 0}, {10, 10, 10});
    // From behind and above, far enough that the bounding sphere fits the vertical view.
    const float radius = std::max(bounds.extents.Length(), 0.5f);
    // The sine, not the tangent, makes the sphere touch the edges of the view cone. At the default
    // 60 degrees the half angle is 30, so a radius of 5 gives a distance of 10 and a far plane at
    // 21.
    const float halfFov = view.fieldOfView * 0.5f * 3.14159265f / 180.0f;
    const float distance = radius / std::sin(halfFov);
    const Vector3 direction = Vector3{0, 0.45f, -1}.Normalized();
    view.position = bounds.center + direction * distance;
    view.rotation = Quaternion::LookRotation(bounds.center - view.position);
    view.nearClip = std::max(0.05f, distance - radius * 2);
    view.nearClip = std::min(view.nearClip, distance * 0.5f);
    view.farClip = distance + radius * 2 + 1;
    return view;
}

// The inverse of the camera's pose: the position is taken away first, then the rotation undone.
// Swapping the two would rotate about the world's origin instead of the camera.
Matrix4x4 ViewMatrix(const RenderView& view) {
    return Matrix4x4::Rotate(view.rotation.Inverse()) * Matrix4x4::Translate(-view.position);
}

Matrix4x4 PerspectiveMatrix(float fieldOfViewDegrees, float aspect, float nearClip, float farClip) {
    const float f = 1.0f / std::tan(fieldOfViewDegrees * 0.5f * 3.14159265f / 180.0f);
    Matrix4x4 p;
    p.m[0][0] = f / aspect;
    p.m[1][1] = f;
    // Row 3 copies the view-space z into w, and the divide by w then gives the depth. With near 1
    // and far 3 these terms are 2 and -3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3 / 3 = 1.
    p.m[2][2] = (farClip + nearClip) / (farClip - nearClip);
    p.m[2][3] = -2.0f * farClip * nearClip / (farClip - nearClip);
    p.m[3][2] = 1;
    p.m[3][3] = 0;
    return p;
}

// Opposite sides must differ, since each difference is a divisor. With left 0 and right 800, x = 0
// lands on -1, 400 on 0 and 800 on 1.
Matrix4x4 OrthographicMatrix(float left, float right, float bottom, float top, float nearClip, float farClip) {
    Matrix4x4 p;
    p.m[0][0] = 2.0f / (right - left);
    p.m[1][1] = 2.0f / (top - bottom);
    p.m[2][2] = 2.0f / (farClip - nearClip);
    p.m[0][3] = -(right + left) / (right - left);
    p.m[1][3] = -(top + bottom) / (top - bottom);
    p.m[2][3] = -(farClip + nearClip) / (farClip - nearClip);
    return p;
}

}  // namespace engine
