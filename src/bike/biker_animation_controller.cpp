/*
 * Turns the bike's velocity, lean and ground contact into poses for the rider's rig targets.
 * OnStart stores the rest positions that later offsets are measured from and puts the rig in its
 * idle pose; Drive then derives speed and lean offsets, chooses a pose target per body part and
 * moves the rig target towards it. Hips, spine, legs and knees are eased, while hands are set
 * directly. Drive also moves the two reverse leg targets, so these are both input and output. A
 * missing transform skips its own part and leaves the others working.
 */
#include "bike/biker_animation_controller.hpp"

#include <algorithm>
#include <cmath>

#include "bike/rivlo_bike_controller.hpp"
#include "engine/core/mathf.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/transform.hpp"

namespace rivlo {

namespace {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
namespace mathf = engine::mathf;

// Where the rig starts before its first frame: the local pose of the idle targets.
void CopyLocalPosition(Transform* to, const Transform* from) {
    if (to && from) to->SetLocalPosition(from->localPosition());
}
void CopyLocalRotation(Transform* to, const Transform* from) {
    if (to && from) to->SetLocalRotation(from->localRotation());
}

}  // namespace

void BikerAnimationController::OnStart() {
    // Rest positions are taken before Drive first moves these transforms; the knee and step
    // offsets are added to them afresh each frame, so they do not build up.
    if (leftLegHint_rig) leftLegHint_InitalPos = leftLegHint_rig->localPosition();
    if (rightLegHint_rig) rightLegHint_InitalPos = rightLegHint_rig->localPosition();

    // Local values are copied, so a rig target lands on its idle target only if their parents
    // share the same pose. Hands are left out because Drive places them without easing.
    CopyLocalPosition(hipTarget_rig, hipIdleTarget);
    CopyLocalRotation(hipTarget_rig, hipIdleTarget);
    CopyLocalRotation(spineRootTarget_rig, spineIdleTarget);
    CopyLocalRotation(spineTipTarget_rig, spineIdleTarget);
    CopyLocalPosition(rightLegTarget_rig, rightlegIdleTarget);
    CopyLocalPosition(leftLegTarget_rig, leftlegIdleTarget);

    if (leftlegReverseTarget) leftlegReverseTargetInitialPos = leftlegReverseTarget->localPosition();
    if (rightlegReverseTarget) rightlegReverseTargetInitialPos = rightlegReverseTarget->localPosition();
}

// Reads currentSpeed and bikeController unchecked, so Drive calls it after its null test and after
// updating the speed. The -0.5 limit leaves a dead zone: rolling back at -0.3 still counts as
// standing.
bool BikerAnimationController::IsReversing() const {
    return currentSpeed < -0.5f && !bikeController->isDoingBurnout && useReverseLegAnimation;
}

// PositionOffset is in the local space of desiredTransform and RotationOffset turns about its own
// axes, as it is multiplied on the right. A fraction of 0 keeps the current pose and 1 lands on
// the desired one.
void BikerAnimationController::TransitionToTarget(Transform* target, Transform* desiredTransform,
                                                  Vector3 PositionOffset, Vector3 RotationOffset, float fraction) {
    if (target == nullptr || desiredTransform == nullptr) return;
    // Both poses are read before the one write: a world rotation does not depend on the
    // position written, so this is the pose a position write then a rotation write give,
    // without working out the target's moved pose in between.
    const Vector3 desiredPosition = desiredTransform->TransformPoint(PositionOffset);
    const Vector3 position = engine::Lerp(target->position(), desiredPosition, fraction);
    const Quaternion desiredRotation = desiredTransform->rotation() * Quaternion::Euler(RotationOffset);
    target->SetPositionAndRotation(position, Quaternion::Slerp(target->rotation(), desiredRotation, fraction));
}

// Lists the transforms Drive reads or writes, without empty ones. A target newly used in Drive has
// to be added here as well; headLookAtTarget_rig is absent because Drive does not touch it.
void BikerAnimationController::CollectReferenced(std::vector<Transform*>& out) const {
    const BikerPoseTargets& p = *this;
    for (Transform* t :
         {hipTarget_rig, spineRootTarget_rig, spineTipTarget_rig, rightLegTarget_rig, rightLegHint_rig,
          leftLegTarget_rig, leftLegHint_rig, rightHandTarget_rig, leftHandTarget_rig, p.hipIdleTarget,
          p.hipNormalSpeedTarget, p.hipHighSpeedTarget, p.hipInAirTarget, p.hipReverseTarget,
          p.spineIdleTarget, p.spineNormalSpeedTarget, p.spineHighSpeedTarget, p.spineReverseTarget,
          p.leftlegIdleTarget, p.leftlegInMotionTarget, p.leftlegReverseTarget, p.rightlegIdleTarget,
          p.rightlegInMotionTarget, p.rightlegReverseTarget, p.leftHandTarget, p.rightHandTarget,
          p.leftHandReverseTarget, p.rightHandReverseTarget})
        if (t) out.push_back(t);
    // The bike's state is read too: it must belong to the same hierarchy.
    if (bikeController) out.push_back(&bikeController->transform());
}

void BikerAnimationController::Drive() {
    if (bikeController == nullptr) return;
    const RivloBikeController& bike = *bikeController;
    const float dt = time().deltaTime();

    // 1. Bike state.
    const Vector3 v = bike.localBikeVelocity;
    // The size covers all three axes and only the sign comes from z, so a local velocity of (0,
    // -3, -4) gives -5.
    currentSpeed = v.z < 0 ? -v.Length() : v.Length();
    currentLeanAngle = bike.currentLeanAngle;

    // 2. Leaning. A bike without a lean range gives no lean offsets rather than NaN poses.
    const float steering = bike.CurrentSteerInput != 0 ? 1.0f : 0.0f;
    // leanLerp eases to 1 while there is steering input to either side and back to 0 without it.
    // The clamp prevents overshoot: at leanSpeed 20, a 0.02 s frame covers 0.4 of the gap, and a
    // 0.1 s frame covers all of it rather than twice the gap.
    leanLerp += (steering - leanLerp) * mathf::Clamp01(dt * leanSpeed);
    const float maxLean = bike.bikeSettings.maxLeanAngle;
    const float f = maxLean != 0 ? currentLeanAngle / maxLean : 0.0f;
    // With the default limits, a lean of 20 out of 40 gives f = 0.5, a hip shift of -0.1 sideways
    // and -0.05 down, 10 degrees of hip roll times leanLerp and 5 degrees of spine roll. The
    // absolute value lowers the hips for a lean to either side.
    const float hipShift = -f * maxHipPosOffset;
    leanPosOffsetForHip = {hipShift, -0.5f * std::fabs(hipShift), 0};
    leanRotOffsetForHip = {0, 0, f * maxHipRotOffset * leanLerp};
    leanRotOffsetForSpine = {0, 0, f * maxSpineRotOffset};

    const bool reversing = IsReversing();
    // A speed above the high threshold normally passes both tests, so the choices below must ask
    // for high before normal.
    const bool high = currentSpeed >= highSpeedThreshold;
    const bool normal = currentSpeed >= normalSpeedThreshold;

    // 3. Hips.
    Transform* hipPose = !bike.bikeIsGrounded ? hipInAirTarget
                         : high               ? hipHighSpeedTarget
                         : normal             ? hipNormalSpeedTarget
                         : reversing          ? hipReverseTarget
                                              : hipIdleTarget;
    // The share of the remaining way covered this frame: 0.02 s at transitionSpeed 5 gives 0.1.
    // Large frame times stop at 1, so a pose is reached but not passed.
    const float fraction = mathf::Clamp01(dt * transitionSpeed);
    TransitionToTarget(hipTarget_rig, hipPose, leanPosOffsetForHip, leanRotOffsetForHip, fraction);

    // 4. Spine: the same choice without the ground.
    Transform* spinePose = high        ? spineHighSpeedTarget
                           : normal    ? spineNormalSpeedTarget
                           : reversing ? spineReverseTarget
                                       : spineIdleTarget;
    TransitionToTarget(spineRootTarget_rig, spinePose, Vector3::Zero(), leanRotOffsetForSpine, fraction);
    // The tip follows the same pose as the root, with spineTipOffset degrees more about x to bend
    // the back.
    TransitionToTarget(spineTipTarget_rig, spinePose, Vector3::Zero(),
                       leanRotOffsetForSpine + Vector3{spineTipOffset, 0, 0}, fraction);

    // 5. Legs.
    Transform* rightLegPose = rightlegInMotionTarget;
    Transform* leftLegPose = leftlegInMotionTarget;
    // In the air the legs keep the in-motion pose at any speed, even when the bike is still or
    // moving backwards.
    if (currentSpeed < normalSpeedThreshold && bike.bikeIsGrounded) {
        rightLegPose = reversing ? rightlegReverseTarget : rightlegIdleTarget;
        leftLegPose = reversing ? leftlegReverseTarget : leftlegIdleTarget;
    }
    TransitionToTarget(rightLegTarget_rig, rightLegPose, Vector3::Zero(), Vector3::Zero(), fraction);
    TransitionToTarget(leftLegTarget_rig, leftLegPose, Vector3::Zero(), Vector3::Zero(), fraction);

    // 6. Hands, at once. Reversing hands do not depend on the reverse leg setting.
    const bool handsReverse = currentSpeed < -0.5f && !bike.isDoingBurnout;
    Transform* rightHand = handsReverse ? rightHandReverseTarget : rightHandTarget;
    Transform* leftHand = handsReverse ? leftHandReverseTarget : leftHandTarget;
    if (rightHandTarget_rig && rightHand) rightHandTarget_rig->SetPosition(rightHand->position());
    if (leftHandTarget_rig && leftHand) leftHandTarget_rig->SetPosition(leftHand->position());
    if (rightHandTarget_rig && rightHand) rightHandTarget_rig->SetRotation(rightHand->rotation());
    if (leftHandTarget_rig && leftHand) leftHandTarget_rig->SetRotation(leftHand->rotation());

    // 7. Knees open outwards by maxKneeOffset x r squared up to full lean.
    const float r = maxLean != 0 ? std::fabs(currentLeanAngle / maxLean) : 0.0f;
    // With maxKneeOffset 0.2, half lean gives k = 0.1 and t = 0.5, a shift of 0.05; full lean
    // gives 0.2. Past full lean t stays at 1, so the shift grows linearly. Both knees move, left
    // towards -x and right towards +x, whichever way the bike leans.
    const float k = maxKneeOffset * r;
    const float t = std::min(r, 1.0f);
    const float kneeFraction = mathf::Clamp01(dt * leanSpeed);
    if (leftLegHint_rig) {
        const Vector3 aim = leftLegHint_InitalPos + Vector3{-k * t, 0, 0};
        leftLegHint_rig->SetLocalPosition(engine::Lerp(leftLegHint_rig->localPosition(), aim, kneeFraction));
    }
    if (rightLegHint_rig) {
        const Vector3 aim = rightLegHint_InitalPos + Vector3{k * t, 0, 0};
        rightLegHint_rig->SetLocalPosition(engine::Lerp(rightLegHint_rig->localPosition(), aim, kneeFraction));
    }

    // 8. Reverse stepping runs all the time so that a foot is mid-step whenever reversing begins.
    const float a = static_cast<float>(time().time() * reverseStepSpeed);
    if (leftlegReverseTarget) {
        const Vector3 L = leftlegReverseTargetInitialPos;
        // The foot is lifted only while sin is positive, as it travels from front to back; in the
        // other half it stays at rest height and moves forward relative to the bike. The legs were
        // eased earlier in this call, so they follow this position from the next frame.
        leftlegReverseTarget->SetLocalPosition({L.x, L.y + reverseStepHeight * mathf::Clamp01(std::sin(a)),
                                                L.z + reverseStepDistance * std::cos(a)});
    }
    if (rightlegReverseTarget) {
        const Vector3 R = rightlegReverseTargetInitialPos;
        // Half a turn of phase puts the right foot opposite the left, so one is lifted while the
        // other is down.
        const float b = a + mathf::kPi;
        rightlegReverseTarget->SetLocalPosition({R.x, R.y + reverseStepHeight * mathf::Clamp01(std::sin(b)),
                                                 R.z + reverseStepDistance * std::cos(b)});
    }
}

void BikerAnimationController::Reflect(engine::Reflector<BikerAnimationController>& r) {
    using T = BikerAnimationController;
    r.Field("bikeController", &T::bikeController)
        .Field("maxHipPosOffset", &T::maxHipPosOffset)
        .Field("maxHipRotOffset", &T::maxHipRotOffset)
        .Field("maxSpineRotOffset", &T::maxSpineRotOffset)
        .Field("maxKneeOffset", &T::maxKneeOffset)
        .Field("spineTipOffset", &T::spineTipOffset)
        .Field("normalSpeedThreshold", &T::normalSpeedThreshold)
        .Field("highSpeedThreshold", &T::highSpeedThreshold)
        .Field("leanSpeed", &T::leanSpeed)
        .Field("transitionSpeed", &T::transitionSpeed)
        .Field("useReverseLegAnimation", &T::useReverseLegAnimation)
        .Field("reverseStepHeight", &T::reverseStepHeight)
        .Field("reverseStepDistance", &T::reverseStepDistance)
        .Field("reverseStepSpeed", &T::reverseStepSpeed)
        .Field("hipTarget_rig", &T::hipTarget_rig)
        .Field("spineRootTarget_rig", &T::spineRootTarget_rig)
        .Field("spineTipTarget_rig", &T::spineTipTarget_rig)
        .Field("rightLegTarget_rig", &T::rightLegTarget_rig)
        .Field("rightLegHint_rig", &T::rightLegHint_rig)
        .Field("leftLegTarget_rig", &T::leftLegTarget_rig)
        .Field("leftLegHint_rig", &T::leftLegHint_rig)
        .Field("rightHandTarget_rig", &T::rightHandTarget_rig)
        .Field("leftHandTarget_rig", &T::leftHandTarget_rig)
        .Field("headLookAtTarget_rig", &T::headLookAtTarget_rig);
    // The inherited pose targets are registered through the shared base, which keeps their names
    // equal to those of the targets component.
    ReflectTargets(r);
    r.State("currentSpeed", &T::currentSpeed)
        .State("currentLeanAngle", &T::currentLeanAngle)
        .State("leanPosOffsetForHip", &T::leanPosOffsetForHip)
        .State("leanRotOffsetForHip", &T::leanRotOffsetForHip)
        .State("leanRotOffsetForSpine", &T::leanRotOffsetForSpine)
        .State("leanLerp", &T::leanLerp);
}

}  // namespace rivlo
