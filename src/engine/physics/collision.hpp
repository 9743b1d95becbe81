#pragma once
// What a component's OnCollision receives when its body first touches another one.
#include <span>

#include "engine/core/vector.hpp"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;

struct ContactPoint {
    Vector3 point;         // world position, metres
    Vector3 normal;        // world direction from the other collider towards this one
    float separation = 0;  // metres, negative when penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    SceneObject* other = nullptr;    // the object that was hit
    Collider* collider = nullptr;    // the collider that was hit
    Rigidbody* rigidbody = nullptr;  // its body, null for static colliders
    // m/s, this body's velocity relative to the other's, before the solver.
    Vector3 relativeVelocity;
    // N·s, total impulse the step applied to this body to resolve the pair.
    Vector3 impulse;
    std::span<const ContactPoint> contacts;  // valid during the call only
};

}  // namespace engine
