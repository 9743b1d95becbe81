/*
 * Plain data holder: fifteen pointers to rigid bodies, null until something outside assigns them,
 * plus the function that registers them.
 */
#pragma once
// The body parts of a rider ragdoll template, for scene set-up and tools; no behaviour.
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {
class Rigidbody;
}

namespace rivlo {

class RagdollReference : public engine::Component {
public:
    static constexpr const char* kTypeName = "RagdollReference";
    // The pose copy in RagdollActivator finds its bones through the Animator of the ragdoll and
    // does not read these pointers.
    static constexpr const char* kDescription = "Names the bones of a ragdoll template so that the rider's pose can be copied onto it.";

    // The pointers are plain references without ownership: this class neither creates nor destroys
    // the bodies, and a reader must expect null for a part left unassigned.
    engine::Rigidbody* hips = nullptr;
    engine::Rigidbody* leftUpperLeg = nullptr;
    engine::Rigidbody* leftLowerLeg = nullptr;
    engine::Rigidbody* leftFoot = nullptr;
    engine::Rigidbody* rightUpperLeg = nullptr;
    engine::Rigidbody* rightLowerLeg = nullptr;
    engine::Rigidbody* rightFoot = nullptr;
    engine::Rigidbody* chest = nullptr;
    engine::Rigidbody* leftUpperArm = nullptr;
    engine::Rigidbody* leftLowerArm = nullptr;
    engine::Rigidbody* leftHand = nullptr;
    engine::Rigidbody* rightUpperArm = nullptr;
    engine::Rigidbody* rightLowerArm = nullptr;
    engine::Rigidbody* rightHand = nullptr;
    engine::Rigidbody* head = nullptr;

    static void Reflect(engine::Reflector<RagdollReference>& r);
};

}  // namespace rivlo
