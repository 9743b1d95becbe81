#pragma once
// The real camera: the view the world is drawn from. Its transform is the view pose (looking
// along +z, +y up); a CameraBrain on the same object drives both from the live virtual camera.
#include "engine/core/matrix4x4.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

class World;

class Camera : public Component {
public:
    static constexpr const char* kTypeName = "Camera";
    static constexpr const char* kDescription = "Draws the scene from its object's pose (field of view in degrees).";
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;

    Vector3 viewPosition() const;
    Quaternion viewRotation() const;
    // World to view space: the inverse of the view pose, without scale.
    Matrix4x4 worldToCameraMatrix() const;

    // The main camera: the first live Camera in hierarchy order (the one the world is drawn
    // from), or null.
    static Camera* Main(const World& world);

    void OnEnable() override;

    static void Reflect(Reflector<Camera>& r) {
        r.Field("fieldOfView", &Camera::fieldOfView)
            .Field("nearClipPlane", &Camera::nearClipPlane)
            .Field("farClipPlane", &Camera::farClipPlane);
    }
};

}  // namespace engine
