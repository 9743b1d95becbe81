#pragma once
// The rider's pose targets placed by hand inside the bike, grouped as the scene editor shows
// them. The bike's references point here; the values are read from the scene only.
#include "bike/biker_pose_targets.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace rivlo {

class BikerAnimationTargets : public engine::Component, public BikerPoseTargets {
public:
    static constexpr const char* kTypeName = "BikerAnimationTargets";
    static constexpr const char* kDescription = "The rider's pose targets (hands, feet, hips, head) that the IK constraints follow.";

    static void Reflect(engine::Reflector<BikerAnimationTargets>& r) { ReflectTargets(r); }
};

}  // namespace rivlo
