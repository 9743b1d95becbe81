#pragma once
// The rider's pose targets placed by hand inside the bike, grouped as the scene editor shows
// them. The bike's references point here; the values are read from the scene only.
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace rivlo {

class BikerAnimationTargets : public engine::Component {
public:
    static constexpr const char* kTypeName = "BikerAnimationTargets";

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
    // Leg Targets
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

    static void Reflect(engine::Reflector<BikerAnimationTargets>& r);
};

}  // namespace rivlo
