// Steering, lean, burnout, wheelie and wheel spin. The handlebar, lean, wheelie and wheels are
// visual rotations; turning and the burnout spin turn the rotator, which carries the heading.
#include <cmath>

#include "bike/bike_math.hpp"
#include "bike/rivlo_bike_controller.hpp"
#include "engine/core/mathf.hpp"

namespace rivlo {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using engine::mathf::kDeg2Rad;
using engine::mathf::kRad2Deg;

namespace {
constexpr float kMinSteerRadians = 0.01f;    // smaller steering angles do not turn
constexpr float kMinWheelbase = 1e-5f;       // coinciding wheels cannot turn the bike
constexpr float kLeanInputRate = 10;         // per second, lean direction smoothing
constexpr float kMaxWheelieSlope = 20;       // degrees of ground normal from up
constexpr float kBurnoutMaxSpeed = 1;        // m/s below which a steered burnout spins
constexpr float kBurnoutSpinMaxForward = 1;  // m/s below which the rear wheel spins freely

// Writes only a changed rotation: every write marks the transform's subtree as moved, and a
// resting bike would otherwise rewrite its handlebar, lean and wheelie every frame.
void SetLocalRotationIfChanged(Transform& t, Quaternion q) {
    q = q.Normalized();
    if (!(t.localRotation() == q)) t.SetLocalRotation(q);
}
}  // namespace

void RivloBikeController::steeringAnimation(float direction) {
    const BikeSettings& s = bikeSettings;
    currentSteerAngle = s.maxTurnAngle * bikeCurves.SteeringCurve.Evaluate(
                                             std::fabs(localBikeVelocity.z) / s.maxSpeed);
    // With the hand brake the bar swings fully against the steering.
    float barAngle = bikeInput.HandBrake > 0 ? -s.maxTurnAngle : currentSteerAngle;
    Transform* bar = bikeReferences.BikeSteering;
    if (bar == nullptr) return;
    Quaternion target = Quaternion::AngleAxis(barAngle * direction, Vector3::Up());
    SetLocalRotationIfChanged(
        *bar, Quaternion::Slerp(bar->localRotation(), target, dt * s.steeringAnimationSpeed));
}

void RivloBikeController::AddTurning(float direction) {
    const BikeSettings& s = bikeSettings;
    if (s.useLerpTurning) direction = stepToward(steerSmoother, direction, dt * s.turnLerpSpeed);
    steerSmoother = direction;
    Transform& rotator = *bikeReferences.Rotator;
    if (bikeIsGrounded) {
        float turnFactor = bikeInput.HandBrake > 0 ? s.driftTurnFactor : 1.0f;
        float delta = direction * currentSteerAngle * kDeg2Rad;
        if (std::fabs(delta) < kMinSteerRadians || wheelbase < kMinWheelbase) return;
        float radius = wheelbase / std::tan(delta);
        float yawDegrees = turnFactor * (localBikeVelocity.z / radius) * dt * kRad2Deg;
        rotator.RotateWorld(projectedBikeUp, yawDegrees);
    } else if (s.canSteerInAir) {
        rotator.RotateWorld(Vector3::Up(), steerSmoother * dt * s.turnSpeedInAir);
    }
}

void RivloBikeController::leaningAnimation(float direction) {
    const BikeSettings& s = bikeSettings;
    leanSmoother = stepToward(leanSmoother, direction, dt * kLeanInputRate);
    float k = bikeCurves.LeanCurve.Evaluate(localBikeVelocity.Length() / s.maxSpeed);
    float signedLean = leanSmoother >= 0 ? -s.maxLeanAngle * k : s.maxLeanAngle * k;
    // Steering right (positive) rolls the bike to the right, a negative angle about forward.
    float targetRoll = std::fabs(leanSmoother) * signedLean;
    if (Transform* lean = bikeReferences.LeanTransform) {
        Quaternion target = Quaternion::AngleAxis(targetRoll, Vector3::Forward());
        SetLocalRotationIfChanged(
            *lean, Quaternion::Slerp(lean->localRotation(), target, dt * s.leaningAnimationSpeed));
    }
    currentLeanAngle = targetRoll;
}

void RivloBikeController::HandleBurnoutAndRotation() {
    const BikeInput& in = bikeInput;
    bool bothPedals = in.Accelerate > 0 && in.Reverse > 0;
    isDoingBurnout = bothPedals && frontWheelIsGrounded && rearWheelIsGrounded;
    isBournoutRotating =
        bothPedals && (in.SteeringLeft > 0 || in.SteeringRight > 0) && speed < kBurnoutMaxSpeed;
    if (!isDoingBurnout) return;

    ApplyBrake();
    isApplyingBrake = true;
    if (isBournoutRotating) {
        const BikeReferences& r = bikeReferences;
        rotationDirection = in.SteeringLeft > 0 ? -1.0f : 1.0f;
        burnoutLerp = stepToward(burnoutLerp, 1, fixedDt * bikeSettings.burnoutSmoothness);
        rotationAmount = bikeSettings.burnoutRotationSpeed * fixedDt;
        float d = engine::Distance(r.FrontWheel->position(), r.Rotator->position());
        // A velocity write: the brake's acceleration of this step still acts on top of it.
        r.BikeRb->SetVelocity(r.Rotator->right() * (-rotationDirection) * d * rotationAmount *
                              burnoutLerp);
    } else {
        rotationAmount = 0;
        burnoutLerp = 0;
    }
}

void RivloBikeController::ApplyBurnoutRotation() {
    if (!isBournoutRotating) return;
    float degrees = (dt / fixedDt) * burnoutLerp * rotationDirection * rotationAmount;
    bikeReferences.Rotator->RotateWorld(Vector3::Up(), degrees);
}

void RivloBikeController::wheelieAnimation() {
    const BikeSettings& s = bikeSettings;
    const BikeInput& in = bikeInput;
    if (in.Wheelie > 0 && rearWheelIsGrounded) isDoingWheelie = true;
    if (in.Wheelie <= 0 && frontWheelIsGrounded) isDoingWheelie = false;

    Transform* wheelie = bikeReferences.WheelieTransform;
    float x = wheelie != nullptr ? wheelie->localEulerAngles().x : 0.0f;
    float newX;
    bool steep = angleBetween(groundNormal_rear, Vector3::Up()) > kMaxWheelieSlope ||
                 angleBetween(groundNormal_front, Vector3::Up()) > kMaxWheelieSlope ||
                 angleBetween(groundNormal, Vector3::Up()) > kMaxWheelieSlope;
    if (steep) {
        // A slope ends the wheelie at once; a running one drops at the ground alignment rate.
        bool wasDoingWheelie = isDoingWheelie;
        isDoingWheelie = false;
        float t = wasDoingWheelie ? dt * s.alignRotatorSpeed_Ground : dt * s.wheelieAnimationSpeed;
        newX = blendAngle(x, 0, t);
    } else if (isDoingWheelie) {
        newX =
            blendAngle(x, in.Wheelie > 0 ? -s.maxWheelieAngle : 0.0f, dt * s.wheelieAnimationSpeed);
    } else {
        newX = blendAngle(x, 0, dt * s.wheelieAnimationSpeed);
    }
    if (wheelie != nullptr)
        SetLocalRotationIfChanged(*wheelie, Quaternion::AngleAxis(newX, Vector3::Right()));
}

void RivloBikeController::SpinWheel(Transform& wheel, const Transform& wheelParent, float degrees) {
    // The turn about the parent's right axis through the wheel's own centre leaves the wheel's
    // position alone, so only its rotation is written.
    Quaternion world = Quaternion::AngleAxis(degrees, wheelParent.right()) * wheel.rotation();
    Quaternion parent =
        wheel.parent() != nullptr ? wheel.parent()->rotation() : Quaternion::Identity();
    Quaternion local = parent.Inverse() * world;
    // Only the turn about the wheel's own axle stays; the setter renormalises.
    SetLocalRotationIfChanged(wheel, {local.x, 0, 0, local.w});
}

void RivloBikeController::tireAnimation() {
    const BikeReferences& r = bikeReferences;
    float vz = localBikeVelocity.z;
    float front = isApplyingBrake ? 0.0f : (vz / bikeGeometry.FrontWheelRadius) * dt * kRad2Deg;
    SpinWheel(*r.FrontWheel, *r.FrontWheelParent, front);
    float rear = isApplyingHandBrake || isApplyingBrake
                     ? 0.0f
                     : (vz / bikeGeometry.RearWheelRadius) * dt * kRad2Deg;
    // A standing burnout spins the rear wheel at full speed in place.
    if (isDoingBurnout && std::fabs(vz) < kBurnoutSpinMaxForward)
        rear = (bikeSettings.maxSpeed / bikeGeometry.RearWheelRadius) * dt * kRad2Deg;
    SpinWheel(*r.RearWheel, *r.RearWheelParent, rear);
}

}  // namespace rivlo
