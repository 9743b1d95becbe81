/*
 * Mixes two camera views field by field for CameraBrain's blends: at t = 0.25 a field of view
 * going from 60 to 40 is 55.
 */
#include "engine/camera/camera_state.hpp"

#include "engine/core/mathf.hpp"

namespace engine {

CameraState Blend(const CameraState& from, const CameraState& to, float t) {
    CameraState s;
    s.position = Lerp(from.position, to.position, t);
    s.rotation = Quaternion::Slerp(from.rotation, to.rotation, t);
    s.fieldOfView = mathf::Lerp(from.fieldOfView, to.fieldOfView, t);
    s.nearClipPlane = mathf::Lerp(from.nearClipPlane, to.nearClipPlane, t);
    s.farClipPlane = mathf::Lerp(from.farClipPlane, to.farClipPlane, t);
    return s;
}

}  // namespace engine
