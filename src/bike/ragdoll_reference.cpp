/*
 * Registers each body part of the ragdoll under a text key, so that the parts can be reached by
 * name through the reflector.
 */
#include "bike/ragdoll_reference.hpp"

#include "engine/physics/rigidbody.hpp"

namespace rivlo {

void RagdollReference::Reflect(engine::Reflector<RagdollReference>& r) {
    // Each key repeats its member's name exactly. A part added to the class needs its own entry
    // here, and a renamed member needs its key considered separately, because the compiler does
    // not check the strings.
    r.Field("hips", &RagdollReference::hips)
        .Field("leftUpperLeg", &RagdollReference::leftUpperLeg)
        .Field("leftLowerLeg", &RagdollReference::leftLowerLeg)
        .Field("leftFoot", &RagdollReference::leftFoot)
        .Field("rightUpperLeg", &RagdollReference::rightUpperLeg)
        .Field("rightLowerLeg", &RagdollReference::rightLowerLeg)
        .Field("rightFoot", &RagdollReference::rightFoot)
        .Field("chest", &RagdollReference::chest)
        .Field("leftUpperArm", &RagdollReference::leftUpperArm)
        .Field("leftLowerArm", &RagdollReference::leftLowerArm)
        .Field("leftHand", &RagdollReference::leftHand)
        .Field("rightUpperArm", &RagdollReference::rightUpperArm)
        .Field("rightLowerArm", &RagdollReference::rightLowerArm)
        .Field("rightHand", &RagdollReference::rightHand)
        .Field("head", &RagdollReference::head);
}

}  // namespace rivlo
