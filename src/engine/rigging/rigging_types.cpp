/*
 * Hands six rigging types, the builder and the rig as well as the constraints, to the caller's
 * registry with one Register call each, so a new type needs its own line here.
 */
#include "engine/rigging/rigging_types.hpp"

#include "engine/rigging/multi_aim_constraint.hpp"
#include "engine/rigging/multi_parent_constraint.hpp"
#include "engine/rigging/multi_rotation_constraint.hpp"
#include "engine/rigging/rig.hpp"
#include "engine/rigging/two_bone_ik_constraint.hpp"
#include "engine/scene/type_registry.hpp"

namespace engine {

void RegisterRiggingTypes(TypeRegistry& registry) {
    registry.Register<RigBuilder>();
    registry.Register<Rig>();
    registry.Register<MultiParentConstraint>();
    registry.Register<MultiRotationConstraint>();
    registry.Register<TwoBoneIKConstraint>();
    registry.Register<MultiAimConstraint>();
}

}  // namespace engine
