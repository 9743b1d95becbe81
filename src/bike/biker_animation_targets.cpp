/*
 * Pairs each of the nineteen pose targets that the component inherits from BikerPoseTargets with
 * its name, ordered as hips, spine, legs and hands. Names and order match ReflectTargets in the
 * base, which the animation controller uses for its own copy of the pointers.
 */
#include "bike/biker_animation_targets.hpp"

namespace rivlo {

void BikerAnimationTargets::Reflect(engine::Reflector<BikerAnimationTargets>& r) {
    using T = BikerAnimationTargets;
    // The members belong to the base, so each pointer here has BikerPoseTargets as its class, and
    // Field has to accept that for the derived type.
    r.Field("hipIdleTarget", &T::hipIdleTarget)
        .Field("hipNormalSpeedTarget", &T::hipNormalSpeedTarget)
        .Field("hipHighSpeedTarget", &T::hipHighSpeedTarget)
        .Field("hipInAirTarget", &T::hipInAirTarget)
        .Field("hipReverseTarget", &T::hipReverseTarget)
        .Field("spineIdleTarget", &T::spineIdleTarget)
        .Field("spineNormalSpeedTarget", &T::spineNormalSpeedTarget)
        .Field("spineHighSpeedTarget", &T::spineHighSpeedTarget)
        .Field("spineReverseTarget", &T::spineReverseTarget)
        .Field("leftlegIdleTarget", &T::leftlegIdleTarget)
        .Field("leftlegInMotionTarget", &T::leftlegInMotionTarget)
        .Field("leftlegReverseTarget", &T::leftlegReverseTarget)
        .Field("rightlegIdleTarget", &T::rightlegIdleTarget)
        .Field("rightlegInMotionTarget", &T::rightlegInMotionTarget)
        .Field("rightlegReverseTarget", &T::rightlegReverseTarget)
        .Field("leftHandTarget", &T::leftHandTarget)
        .Field("rightHandTarget", &T::rightHandTarget)
        .Field("leftHandReverseTarget", &T::leftHandReverseTarget)
        .Field("rightHandReverseTarget", &T::rightHandReverseTarget);
}

}  // namespace rivlo
