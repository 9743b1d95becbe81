#pragma once
// The result of a ray cast: where and what it hit.
#include "engine/core/vector.hpp"

namespace engine {

class Collider;

struct RaycastHit {
    float distance = 0;        // metres from the ray origin
    Vector3 point;             // world position of the hit
    Vector3 normal;            // unit surface normal at the hit
    Collider* collider = nullptr;
};

}  // namespace engine
