#pragma once
// Exact ray tests against the primitive colliders (box, sphere, capsule) in world space, with
// the collider's current pose and scale.
#include "engine/core/vector.hpp"

namespace engine {

class Collider;

enum class PrimitiveRayResult { Hit, Miss, NotPrimitive };

// Entry distance along a unit direction and the outward normal there; the origin must lie
// outside the shape.
PrimitiveRayResult RayPrimitive(const Collider& c, Vector3 origin, Vector3 direction,
                                float& distance, Vector3& normal);
// True when the point lies strictly inside a box, sphere or capsule (false for other kinds).
bool PrimitiveContains(const Collider& c, Vector3 point);

}  // namespace engine
