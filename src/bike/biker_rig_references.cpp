/*
 * Registers the rider's constraints and their targets by name, so that the links can be handled
 * through reflection. The constraints come first, then the transforms. The header only declares
 * the constraint classes, and their full definitions are included here, where the fields are
 * registered.
 */
#include "bike/biker_rig_references.hpp"

#include "engine/rigging/multi_aim_constraint.hpp"
#include "engine/rigging/multi_parent_constraint.hpp"
#include "engine/rigging/multi_rotation_constraint.hpp"
#include "engine/rigging/two_bone_ik_constraint.hpp"

namespace rivlo {

// The strings repeat the member spelling exactly, including the capital letter of RightLegRig
// beside the small one of rightLegTarget. A string and its member pointer must be changed as a
// pair, since the compiler does not compare them.
void BikerRigReferences::Reflect(engine::Reflector<BikerRigReferences>& r) {
    r.Field("hipRig", &BikerRigReferences::hipRig)
        .Field("spineRootRig", &BikerRigReferences::spineRootRig)
        .Field("spineTipRig", &BikerRigReferences::spineTipRig)
        .Field("RightLegRig", &BikerRigReferences::RightLegRig)
        .Field("LeftLegRig", &BikerRigReferences::LeftLegRig)
        .Field("RightHandRig", &BikerRigReferences::RightHandRig)
        .Field("LeftHandRig", &BikerRigReferences::LeftHandRig)
        .Field("headRig", &BikerRigReferences::headRig)
        .Field("hipTarget", &BikerRigReferences::hipTarget)
        .Field("spineRootTarget", &BikerRigReferences::spineRootTarget)
        .Field("spineTipTarget", &BikerRigReferences::spineTipTarget)
        .Field("rightLegTarget", &BikerRigReferences::rightLegTarget)
        .Field("rightLegHint", &BikerRigReferences::rightLegHint)
        .Field("leftLegTarget", &BikerRigReferences::leftLegTarget)
        .Field("leftLegHint", &BikerRigReferences::leftLegHint)
        .Field("rightHandTarget", &BikerRigReferences::rightHandTarget)
        .Field("rightHandHint", &BikerRigReferences::rightHandHint)
        .Field("leftHandTarget", &BikerRigReferences::leftHandTarget)
        .Field("leftHandHint", &BikerRigReferences::leftHandHint)
        .Field("headLookAtTarget", &BikerRigReferences::headLookAtTarget);
}

}  // namespace rivlo
