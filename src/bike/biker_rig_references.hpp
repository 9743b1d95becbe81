/*
 * Holds plain pointers from one rider to the constraints of its rig and to the transforms that
 * serve as their targets and hints. The pointers start out null and the class neither creates nor
 * deletes what they refer to. Reflection is its only function, so code that reads a link has to
 * check it first.
 */
#pragma once
// The rider's IK rig as set up in the scene: its constraints and the transforms they read.
// Kept for scene set-up and tools; no behaviour.
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {
// Forward declarations are enough for pointer members and keep the constraint headers out of files
// that include this one.
class MultiParentConstraint;
class MultiRotationConstraint;
class TwoBoneIKConstraint;
class MultiAimConstraint;
}  // namespace engine

namespace rivlo {

class BikerRigReferences : public engine::Component {
public:
    static constexpr const char* kTypeName = "BikerRigReferences";
    static constexpr const char* kDescription = "Links a rider's IK constraints and bones for the animation controller.";

    engine::MultiParentConstraint* hipRig = nullptr;
    engine::MultiRotationConstraint* spineRootRig = nullptr;
    engine::MultiRotationConstraint* spineTipRig = nullptr;
    engine::TwoBoneIKConstraint* RightLegRig = nullptr;
    engine::TwoBoneIKConstraint* LeftLegRig = nullptr;
    engine::TwoBoneIKConstraint* RightHandRig = nullptr;
    engine::TwoBoneIKConstraint* LeftHandRig = nullptr;
    engine::MultiAimConstraint* headRig = nullptr;

    // Rig Targets
    engine::Transform* hipTarget = nullptr;
    engine::Transform* spineRootTarget = nullptr;
    engine::Transform* spineTipTarget = nullptr;
    engine::Transform* rightLegTarget = nullptr;
    // A hint sets the direction in which a two-bone chain bends, here the knee; the target sets
    // where its end goes.
    engine::Transform* rightLegHint = nullptr;
    engine::Transform* leftLegTarget = nullptr;
    engine::Transform* leftLegHint = nullptr;
    engine::Transform* rightHandTarget = nullptr;
    engine::Transform* rightHandHint = nullptr;
    engine::Transform* leftHandTarget = nullptr;
    engine::Transform* leftHandHint = nullptr;
    engine::Transform* headLookAtTarget = nullptr;

    static void Reflect(engine::Reflector<BikerRigReferences>& r);
};

}  // namespace rivlo
