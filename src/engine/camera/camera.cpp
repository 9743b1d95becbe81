#include "engine/camera/camera.hpp"

#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"

namespace engine {

namespace {
Camera* FindCameraIn(const SceneObject& object) {
    if (!object.activeInHierarchy()) return nullptr;
    if (Camera* c = object.GetComponent<Camera>(); c && c->isActiveAndEnabled()) return c;
    for (const Transform* child : object.transform().children())
        if (Camera* c = FindCameraIn(child->sceneObject())) return c;
    return nullptr;
}
}  // namespace

Camera* Camera::Main(const World& world) {
    for (const SceneObject* root : world.roots())
        if (Camera* c = FindCameraIn(*root)) return c;
    return nullptr;
}

Vector3 Camera::viewPosition() const { return transform().position(); }
Quaternion Camera::viewRotation() const { return transform().rotation(); }

Matrix4x4 Camera::worldToCameraMatrix() const {
    Quaternion inv = viewRotation().Inverse();
    return Matrix4x4::Rotate(inv) * Matrix4x4::Translate(-viewPosition());
}

}  // namespace engine
