/*
 * Hands the physics body, collider and joint component types to the caller's registry, one
 * Register call per concrete class, and keeps no state.
 */
#include "engine/physics/physics_registration.hpp"

#include "engine/physics/height_field_collider.hpp"
#include "engine/physics/joints.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/type_registry.hpp"

namespace engine {

// Nothing is discovered automatically here, so a new component type needs its own line.
void RegisterPhysicsTypes(TypeRegistry& registry) {
    registry.Register<Rigidbody>();
    registry.Register<BoxCollider>();
    registry.Register<SphereCollider>();
    registry.Register<CapsuleCollider>();
    registry.Register<MeshCollider>();
    registry.Register<HeightFieldCollider>();
    registry.Register<CharacterJoint>();
    registry.Register<FixedJoint>();
}

}  // namespace engine
