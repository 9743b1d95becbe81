#pragma once
// Poses the rider on a bike: every frame it picks, for hips, spine, legs and hands, the pose
// target that fits the bike's speed, ground contact and reversing, and eases the IK rig's
// targets towards it, with offsets that follow the lean. Knees open in a lean, and while the
// bike reverses the feet step on the reverse targets. It drives in the frame's pose phase,
// right before the IK rig is solved, beside the riders of other bikes.
#include "bike/biker_pose_targets.hpp"
#include <vector>

#include "engine/core/vector.hpp"
#include "engine/rigging/rig_driver.hpp"
#include "engine/scene/type_info.hpp"

namespace rivlo {

class RivloBikeController;

class BikerAnimationController : public engine::RigDriver, public BikerPoseTargets {
public:
    static constexpr const char* kTypeName = "BikerAnimationController";
    static constexpr const char* kDescription = "Poses the rider on the bike from its lean, steering, speed and ground contact.";

    RivloBikeController* bikeController = nullptr;
    float maxHipPosOffset = 0.2f;
    float maxHipRotOffset = 20;
    float maxSpineRotOffset = 10;
    float maxKneeOffset = 0.2f;
    float spineTipOffset = 10;
    float normalSpeedThreshold = 1;
    float highSpeedThreshold = 10;
    float leanSpeed = 20;
    float transitionSpeed = 5;
    bool useReverseLegAnimation = true;
    float reverseStepHeight = 0.25f;
    float reverseStepDistance = 0.5f;
    float reverseStepSpeed = 5;  // radians per second

    // Rig targets, read by the IK rig.
    engine::Transform* hipTarget_rig = nullptr;
    engine::Transform* spineRootTarget_rig = nullptr;
    engine::Transform* spineTipTarget_rig = nullptr;
    engine::Transform* rightLegTarget_rig = nullptr;
    engine::Transform* rightLegHint_rig = nullptr;
    engine::Transform* leftLegTarget_rig = nullptr;
    engine::Transform* leftLegHint_rig = nullptr;
    engine::Transform* rightHandTarget_rig = nullptr;
    engine::Transform* leftHandTarget_rig = nullptr;
    engine::Transform* headLookAtTarget_rig = nullptr;  // placed in the scene, never moved here

    // The pose targets placed in the bike come from BikerPoseTargets.

    // Run-time state.
    float currentSpeed = 0;
    float currentLeanAngle = 0;
    engine::Vector3 leanPosOffsetForHip;
    engine::Vector3 leanRotOffsetForHip;
    engine::Vector3 leanRotOffsetForSpine;
    engine::Vector3 leftLegHint_InitalPos;
    engine::Vector3 rightLegHint_InitalPos;
    engine::Vector3 leftlegReverseTargetInitialPos;
    engine::Vector3 rightlegReverseTargetInitialPos;
    float leanLerp = 0;

    void OnStart() override;
    void Drive() override;
    void CollectReferenced(std::vector<engine::Transform*>& out) const override;

    static void Reflect(engine::Reflector<BikerAnimationController>& r);

private:
    // Eases one rig target towards the pose target plus the offsets (local position, Euler
    // degrees) by `fraction` of the way.
    void TransitionToTarget(engine::Transform* target, engine::Transform* desiredTransform,
                            engine::Vector3 PositionOffset, engine::Vector3 RotationOffset, float fraction);
    bool IsReversing() const;
};

}  // namespace rivlo
