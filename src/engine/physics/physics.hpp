#pragma once
// Queries on a world's physics, for components: Physics::Raycast(world(), origin, dir, hit, ...).
#include "engine/physics/physics_world.hpp"
#include "engine/scene/world.hpp"

namespace engine {

struct Physics {
    static bool Raycast(World& world, Vector3 origin, Vector3 direction, RaycastHit& hit,
                        float maxDistance = PhysicsWorld::kInfinity,
                        LayerMask mask = LayerMask::Everything()) {
        return world.system<PhysicsWorld>().Raycast(origin, direction, hit, maxDistance, mask);
    }
};

}  // namespace engine
