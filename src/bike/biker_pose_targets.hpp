#pragma once
// The rider's pose targets placed by hand inside the bike, one per body part and riding state.
// The targets component holds them for the bike's references and the animation controller
// picks among them each frame; both name them the same way in scene files.
#include "engine/scene/type_info.hpp"

namespace engine {
class Transform;
}

namespace rivlo {

struct BikerPoseTargets {
    // Hip Targets
    engine::Transform* hipIdleTarget = nullptr;
    engine::Transform* hipNormalSpeedTarget = nullptr;
    engine::Transform* hipHighSpeedTarget = nullptr;
    engine::Transform* hipInAirTarget = nullptr;
    engine::Transform* hipReverseTarget = nullptr;
    // Spine Targets
    engine::Transform* spineIdleTarget = nullptr;
    engine::Transform* spineNormalSpeedTarget = nullptr;
    engine::Transform* spineHighSpeedTarget = nullptr;
    engine::Transform* spineReverseTarget = nullptr;
    // Leg Targets (the two reverse ones are moved by the stepping animation)
    engine::Transform* leftlegIdleTarget = nullptr;
    engine::Transform* leftlegInMotionTarget = nullptr;
    engine::Transform* leftlegReverseTarget = nullptr;
    engine::Transform* rightlegIdleTarget = nullptr;
    engine::Transform* rightlegInMotionTarget = nullptr;
    engine::Transform* rightlegReverseTarget = nullptr;
    // Hand Targets
    engine::Transform* leftHandTarget = nullptr;
    engine::Transform* rightHandTarget = nullptr;
    engine::Transform* leftHandReverseTarget = nullptr;
    engine::Transform* rightHandReverseTarget = nullptr;

    // Adds the targets, in the order above, to the fields of a type that holds them.
    template <typename T>
    static void ReflectTargets(engine::Reflector<T>& r) {
        using P = BikerPoseTargets;
        r.Field("hipIdleTarget", &P::hipIdleTarget)
            .Field("hipNormalSpeedTarget", &P::hipNormalSpeedTarget)
            .Field("hipHighSpeedTarget", &P::hipHighSpeedTarget)
            .Field("hipInAirTarget", &P::hipInAirTarget)
            .Field("hipReverseTarget", &P::hipReverseTarget)
            .Field("spineIdleTarget", &P::spineIdleTarget)
            .Field("spineNormalSpeedTarget", &P::spineNormalSpeedTarget)
            .Field("spineHighSpeedTarget", &P::spineHighSpeedTarget)
            .Field("spineReverseTarget", &P::spineReverseTarget)
            .Field("leftlegIdleTarget", &P::leftlegIdleTarget)
            .Field("leftlegInMotionTarget", &P::leftlegInMotionTarget)
            .Field("leftlegReverseTarget", &P::leftlegReverseTarget)
            .Field("rightlegIdleTarget", &P::rightlegIdleTarget)
            .Field("rightlegInMotionTarget", &P::rightlegInMotionTarget)
            .Field("rightlegReverseTarget", &P::rightlegReverseTarget)
            .Field("leftHandTarget", &P::leftHandTarget)
            .Field("rightHandTarget", &P::rightHandTarget)
            .Field("leftHandReverseTarget", &P::leftHandReverseTarget)
            .Field("rightHandReverseTarget", &P::rightHandReverseTarget);
    }
};

}  // namespace rivlo
