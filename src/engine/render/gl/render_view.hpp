#pragma once
// Where the 3-D view is drawn from. The active camera of the scene (the first live Camera in
// hierarchy order, which its camera brain places) gives the pose, the vertical field of view
// and the clip planes; a scene without one is looked at from behind and above, framing its
// moving bodies when it has any and everything it draws otherwise.
#include "engine/core/matrix4x4.hpp"
#include "engine/core/quaternion.hpp"
#include "engine/core/vector.hpp"

namespace engine {

class World;
class Camera;

struct RenderView {
    Vector3 position;
    Quaternion rotation;      // looks along +z, +y up
    float fieldOfView = 60;   // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    bool fromCamera = false;  // false: the fallback view of the scene's bounds
};

// The first live Camera in hierarchy order, or null.
Camera* FindActiveCamera(const World& world);
RenderView FindRenderView(const World& world);

// World to view space (left-handed, the view looks along +z).
Matrix4x4 ViewMatrix(const RenderView& view);
// View space to clip space as OpenGL expects it: depth from -1 at near to 1 at far.
Matrix4x4 PerspectiveMatrix(float fieldOfViewDegrees, float aspect, float nearClip, float farClip);
// Screen pixels (origin bottom-left) to clip space.
Matrix4x4 OrthographicMatrix(float left, float right, float bottom, float top, float nearClip, float farClip);

}  // namespace engine
