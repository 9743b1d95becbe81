/*
 * Registers joints with the physics world while they are enabled and lists their editable fields
 * for reflection. Both joint kinds share the enable and disable steps.
 */
#include "engine/physics/joints.hpp"

#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"

namespace engine {

void Joint::OnEnable() {
    world().system<PhysicsWorld>().Add(*this);
}
void Joint::OnDisable() {
    world().system<PhysicsWorld>().Remove(*this);
}

// The first three fields come from Joint, which has no shared helper for them, so a new reflected
// field there must be added to both Reflect functions.
void CharacterJoint::Reflect(Reflector<CharacterJoint>& r) {
    r.Field("connectedBody", &CharacterJoint::connectedBody)
        .Field("anchor", &CharacterJoint::anchor)
        .Field("enableCollision", &CharacterJoint::enableCollision)
        .Field("axis", &CharacterJoint::axis)
        .Field("swingAxis", &CharacterJoint::swingAxis)
        .Field("lowTwistLimit", &CharacterJoint::lowTwistLimit)
        .Field("highTwistLimit", &CharacterJoint::highTwistLimit)
        .Field("swing1Limit", &CharacterJoint::swing1Limit)
        .Field("swing2Limit", &CharacterJoint::swing2Limit);
}

void FixedJoint::Reflect(Reflector<FixedJoint>& r) {
    r.Field("connectedBody", &FixedJoint::connectedBody)
        .Field("anchor", &FixedJoint::anchor)
        .Field("enableCollision", &FixedJoint::enableCollision);
}

}  // namespace engine
