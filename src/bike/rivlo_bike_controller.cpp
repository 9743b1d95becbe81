#include "bike/rivlo_bike_controller.hpp"

#include "engine/core/quaternion.hpp"

namespace rivlo {

namespace {
constexpr float kGearShiftPauseSeconds = 0.3f;
}  // namespace

void RivloBikeController::StartBike() {
    canAccelerate = true;
    canTurn = true;
    // The engine sound is unmuted here once bikes carry audio sources.
}

void RivloBikeController::StopBike() {
    canAccelerate = false;
    canTurn = false;
    // The engine sound is muted here once bikes carry audio sources.
}

void RivloBikeController::provideInput(float accelerate, float reverse, float handBrake, float steerLeft,
                                       float steerRight, float wheelie) {
    bikeInput.Accelerate = accelerate;
    bikeInput.Reverse = reverse;
    bikeInput.HandBrake = handBrake;
    bikeInput.SteeringLeft = steerLeft;
    bikeInput.SteeringRight = steerRight;
    bikeInput.Wheelie = wheelie;
}

void RivloBikeController::CurrntGearProperty(int gear) {
    currentGearTemp = gear;
    // A shift only interrupts a bike that is driving forward on the ground. While the shift
    // sound is still playing a new shift stays silent; that check and the sound itself, like
    // the engine-volume dip every shift makes, join once bikes carry audio sources.
    if (bikeInput.Accelerate > 0 && localBikeVelocity.z > 0 && bikeIsGrounded) {
        bikeEvents.OnGearChange.Invoke();
        StartRoutine(shiftingGear());
    }
}

engine::Vector3 RivloBikeController::RotateVector(engine::Vector3 originalVector, engine::Vector3 axis,
                                                  float degree) {
    return engine::Quaternion::AngleAxis(degree, axis) * originalVector;
}

engine::Routine RivloBikeController::shiftingGear() {
    canAccelerate = false;
    co_await engine::WaitSeconds{kGearShiftPauseSeconds};
    // Whatever StartBike or StopBike did meanwhile, the end of the pause allows drive again.
    canAccelerate = true;
}

void RivloBikeController::Reflect(engine::Reflector<RivloBikeController>& r) {
    using C = RivloBikeController;
    r.Field("bikeReferences", &C::bikeReferences)
        .Field("bikeGeometry", &C::bikeGeometry)
        .Field("bikeSuspension", &C::bikeSuspension)
        .Field("bikeSettings", &C::bikeSettings)
        .Field("bikeCurves", &C::bikeCurves)
        .Field("bikeAudio", &C::bikeAudio)
        .Field("gearSpeeds", &C::gearSpeeds)
        .Field("currentGear", &C::currentGear)
        .Field("bikeEvents", &C::bikeEvents)
        .State("bikeInput", &C::bikeInput)
        .State("projectedForwardOffsetAngle", &C::projectedForwardOffsetAngle)
        .State("bikeIsGrounded", &C::bikeIsGrounded)
        .State("frontWheelIsGrounded", &C::frontWheelIsGrounded)
        .State("rearWheelIsGrounded", &C::rearWheelIsGrounded)
        .State("isDoingWheelie", &C::isDoingWheelie)
        .State("canAccelerate", &C::canAccelerate)
        .State("canTurn", &C::canTurn)
        .State("localBikeVelocity", &C::localBikeVelocity)
        .State("CurrentSteerInput", &C::CurrentSteerInput)
        .State("isDoingBurnout", &C::isDoingBurnout)
        .State("currentLeanAngle", &C::currentLeanAngle)
        .State("maxFrontRaycastDistance", &C::maxFrontRaycastDistance)
        .State("maxRearRaycastDistance", &C::maxRearRaycastDistance)
        .State("wheelbase", &C::wheelbase)
        .State("snapDistance", &C::snapDistance)
        .State("groundNormal", &C::groundNormal)
        .State("groundNormal_front", &C::groundNormal_front)
        .State("groundNormal_rear", &C::groundNormal_rear)
        .State("projectedBikeForward", &C::projectedBikeForward)
        .State("projectedBikeUp", &C::projectedBikeUp)
        .State("compression_f", &C::compression_f)
        .State("compression_r", &C::compression_r)
        .State("compression_Total", &C::compression_Total)
        .State("wasGrounded", &C::wasGrounded)
        .State("bikeSnappedToGround", &C::bikeSnappedToGround)
        .State("compressionForSnap", &C::compressionForSnap)
        .State("isApplyingBrake", &C::isApplyingBrake)
        .State("isApplyingHandBrake", &C::isApplyingHandBrake)
        .State("currentSteerAngle", &C::currentSteerAngle)
        .State("steerSmoother", &C::steerSmoother)
        .State("isBournoutRotating", &C::isBournoutRotating)
        .State("burnoutLerp", &C::burnoutLerp)
        .State("rotationAmount", &C::rotationAmount)
        .State("rotationDirection", &C::rotationDirection)
        .State("leanSmoother", &C::leanSmoother)
        .State("currentGearTemp", &C::currentGearTemp)
        .State("forwardSlip_frontWheel", &C::forwardSlip_frontWheel)
        .State("forwardSlip_rearWheel", &C::forwardSlip_rearWheel)
        .State("sideSlip_frontWheel", &C::sideSlip_frontWheel)
        .State("sideSlip_rearWheel", &C::sideSlip_rearWheel)
        .State("TotalSlip_frontWheel", &C::TotalSlip_frontWheel)
        .State("TotalSlip_rearWheel", &C::TotalSlip_rearWheel)
        .State("skidmarkIndexFront", &C::skidmarkIndexFront)
        .State("skidmarkIndexRear", &C::skidmarkIndexRear)
        .Operation("StartBike", &C::StartBike)
        .Operation("StopBike", &C::StopBike);
}

}  // namespace rivlo
