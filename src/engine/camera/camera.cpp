#include "engine/camera/camera.hpp"

#include "engine/scene/scene_object.hpp"

namespace engine {

Vector3 Camera::viewPosition() const { return transform().position(); }
Quaternion Camera::viewRotation() const { return transform().rotation(); }

Matrix4x4 Camera::worldToCameraMatrix() const {
    Quaternion inv = viewRotation().Inverse();
    return Matrix4x4::Rotate(inv) * Matrix4x4::Translate(-viewPosition());
}

}  // namespace engine
