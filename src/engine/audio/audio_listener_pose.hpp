#pragma once
// Where the mixer hears from: a position and the listener's right-hand direction for panning.
#include "engine/core/vector.hpp"

namespace engine {

struct AudioListenerPose {
    Vector3 position;
    Vector3 right = Vector3::Right();  // unit vector; sounds on this side go to the right channel
};

}  // namespace engine
