#pragma once
// Where the mixer hears from: a position and the listener's right-hand direction for panning.
#include "engine/core/quaternion.hpp"
#include "engine/core/vector.hpp"

namespace engine {

struct AudioListenerPose {
    Vector3 position;
    Vector3 right = Vector3::Right();  // unit vector; sounds on this side go to the right channel

    // The pose of a listener at `position` turned by `rotation` (e.g. a camera's transform).
    static AudioListenerPose FromTransform(Vector3 position, Quaternion rotation) {
        return {position, (rotation * Vector3::Right()).Normalized()};
    }
};

}  // namespace engine
