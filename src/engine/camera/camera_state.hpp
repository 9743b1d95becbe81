#pragma once
// What a virtual camera asks of the real one: a view pose and a lens.
#include "engine/core/quaternion.hpp"
#include "engine/core/vector.hpp"

namespace engine {

struct CameraState {
    Vector3 position;
    Quaternion rotation;
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.1f;
    float farClipPlane = 5000;
};

// Position and lens by linear interpolation, rotation along the shortest arc; t in 0..1.
CameraState Blend(const CameraState& from, const CameraState& to, float t);

}  // namespace engine
