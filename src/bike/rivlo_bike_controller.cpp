/*
 * Runs one bike by splitting its work between two steps: the fixed step reads the body's velocity
 * and applies the driving forces, the frame step places the wheels and handles steering, lean,
 * sound and tyre effects. OnStart measures the geometry both rely on and sets referencesReady,
 * without which both return at once. Input arrives through provideInput and stays in bikeInput
 * until the next call. canAccelerate is shared by StartBike, StopBike, the gear-shift routine and
 * the crash handler, and the last writer wins.
 */
#include "bike/rivlo_bike_controller.hpp"

#include <cmath>
#include <string>

#include "bike/bike_math.hpp"
#include "engine/core/log.hpp"
#include "engine/core/mathf.hpp"
#include "engine/core/quaternion.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"

namespace rivlo {

using engine::Vector3;

namespace {
// How long shiftingGear holds canAccelerate at false. With a fixed step of 0.02 s that is about 15
// physics steps.
constexpr float kGearShiftPauseSeconds = 0.3f;

// Length of a wheel's ground ray: from one radius above the wheel parent down to the ground
// below a wheel set at wheelAngle.
float RaycastDistance(float radius, float wheelAngleDegrees) {
    // A radius of 0.3 at angle 0 gives 0.3 + 0.3 = 0.6; at 60 degrees the cosine is 0.5 and the
    // result 0.3 + 0.6 = 0.9. The angle must stay well below 90 degrees, where the cosine reaches
    // zero and the length grows without bound.
    return radius + radius / std::cos(wheelAngleDegrees * engine::mathf::kDeg2Rad);
}
}  // namespace

void RivloBikeController::OnCreate() {
    SpawnSkidmarks();
    SpawnTireSmoke();
}

// Checks the parts that the steps dereference without a test of their own.
bool RivloBikeController::HasRequiredReferences() {
    const BikeReferences& r = bikeReferences;
    bool ready = r.Rotator && r.FrontWheelParent && r.RearWheelParent && r.FrontWheel &&
                 r.RearWheel && r.BikeRb;
    // Without these parts the bike cannot ride; play goes on with the bike standing still.
    if (!ready && !reportedMissingReferences)
        log().Error("RivloBikeController on " + sceneObject().path() +
                    ": Rotator, wheel parents, wheels and BikeRb must all be assigned; the bike "
                    "stays idle");
    // Remembers the failure so that repeated checks log it once; a successful check arms the
    // message again.
    reportedMissingReferences = !ready;
    return ready;
}

// Goes through the handle, so skidmarks already destroyed elsewhere are not destroyed twice. Both
// pointers are cleared either way.
void RivloBikeController::OnDestroy() {
    if (engine::SceneObject* marks = skidmarksLife_.Get()) world().Destroy(*marks);
    skidmarkController = nullptr;
    ownSkidmarks_ = nullptr;
}

void RivloBikeController::OnStart() {
    referencesReady = HasRequiredReferences();
    if (!referencesReady) return;
    const BikeReferences& r = bikeReferences;
    r.BikeRb->useGravity = false;  // gravity is applied with the other accelerations
    // Both flags start equal, so the bike's initial state does not count as a landing or a
    // take-off.
    wasGrounded = bikeIsGrounded;
    maxFrontRaycastDistance =
        RaycastDistance(bikeGeometry.FrontWheelRadius, bikeGeometry.FrontWheelAngle);
    maxRearRaycastDistance =
        RaycastDistance(bikeGeometry.RearWheelRadius, bikeGeometry.RearWheelAngle);
    // Measured once from the pose at start, so the wheels must already stand in their proper
    // places.
    wheelbase = engine::Distance(r.FrontWheel->position(), r.RearWheel->position());
    // Gives the alignment targets valid directions, the rotator's present ones, before the first
    // frame step.
    projectedBikeForward = r.Rotator->forward();
    projectedBikeUp = r.Rotator->up();
    // The model's forward and its wheel line keep this angle; alignment restores it. Signed so
    // that a front wheel parent higher than the rear tips the target the other way.
    Vector3 wheelLine =
        normalizeOrZero(r.FrontWheelParent->position() - r.RearWheelParent->position());
    // If the two directions are 4 apart and the front parent is the higher one, the dot product is
    // positive and -4 is stored; with the front parent lower it stays 4.
    projectedForwardOffsetAngle = angleBetween(r.Rotator->forward(), wheelLine);
    if (Dot(wheelLine, r.Rotator->up()) > 0)
        projectedForwardOffsetAngle = -projectedForwardOffsetAngle;
    if (skidmarkController != nullptr)
        skidmarkController->SkidmarkWidth = bikeGeometry.RearWheelWidth;
}

// The order matters: the wheels are placed and the surface worked out before the rotator is
// aligned, and steering, lean and effects then build on that pose.
void RivloBikeController::OnFrame() {
    if (!referencesReady) return;
    dt = time().deltaTime();
    fixedDt = time().fixedDeltaTime();
    BikeReferences& r = bikeReferences;
    PlaceWheelOnGround(*r.FrontWheelParent, *r.FrontWheel, bikeGeometry.FrontWheelRadius,
                       bikeGeometry.FrontWheelAngle, maxFrontRaycastDistance, frontWheelHit,
                       frontWheelIsGrounded, groundNormal_front);
    PlaceWheelOnGround(*r.RearWheelParent, *r.RearWheel, bikeGeometry.RearWheelRadius,
                       bikeGeometry.RearWheelAngle, maxRearRaycastDistance, rearWheelHit,
                       rearWheelIsGrounded, groundNormal_rear);
    calculateSurfaceParams();
    AlignRotator(*r.Rotator, projectedBikeForward, projectedBikeUp);

    // Only the sign of the input counts: left at 0.2 already gives -1. Right adds 1 to that, so
    // both held together give -1 + 1 = 0, which is handled as no steering.
    CurrentSteerInput = 0;
    if (bikeInput.SteeringLeft > 0) CurrentSteerInput = -1;
    if (bikeInput.SteeringRight > 0) CurrentSteerInput = CurrentSteerInput + 1;
    float direction = static_cast<float>(CurrentSteerInput);
    steeringAnimation(direction);
    AddTurning(direction);
    // Steering held in the air without air lean leaves the lean where it is.
    if (CurrentSteerInput == 0)
        leaningAnimation(0);
    else if (bikeIsGrounded || bikeSettings.canLeanInAir)
        leaningAnimation(direction);
    ApplyBurnoutRotation();
    wheelieAnimation();
    tireAnimation();
    UpdateEngineSound();
    CalculateWheelSlips();
    UpdateSkidmarks();
    UpdateTireSmoke();
    UpdateSkidSound();
}

// Velocity and speed are refreshed first, so the force steps below start from the body's state in
// this step and not the last one.
void RivloBikeController::OnFixedStep() {
    if (!referencesReady) return;
    fixedDt = time().fixedDeltaTime();
    localBikeVelocity =
        bikeReferences.Rotator->InverseTransformDirection(bikeReferences.BikeRb->velocity());
    // Length of the whole vector: sliding sideways and falling count too, and the value is never
    // negative. Code that needs the direction of travel reads localBikeVelocity.z.
    speed = localBikeVelocity.Length();
    AddGravity();
    calculateSuspensionParams();
    AddSuspension();
    AddFriction();
    HandleAccelerationAndReverse();
    HandleBurnoutAndRotation();
    UpdateGearShift();
}

void RivloBikeController::StartBike() {
    canAccelerate = true;
    canTurn = true;
    if (bikeAudio.engineSound != nullptr) bikeAudio.engineSound->SetMute(false);
}

// Withdraws drive and steering and mutes the engine, but does not touch the body's velocity, so
// this call alone does not halt a moving bike.
void RivloBikeController::StopBike() {
    canAccelerate = false;
    canTurn = false;
    if (bikeAudio.engineSound != nullptr) bikeAudio.engineSound->SetMute(true);
}

// Stores the values as given, without clamping. They persist between calls, so a caller that wants
// the throttle released must pass 0.
void RivloBikeController::provideInput(float accelerate, float reverse, float handBrake,
                                       float steerLeft, float steerRight, float wheelie) {
    bikeInput.Accelerate = accelerate;
    bikeInput.Reverse = reverse;
    bikeInput.HandBrake = handBrake;
    bikeInput.SteeringLeft = steerLeft;
    bikeInput.SteeringRight = steerRight;
    bikeInput.Wheelie = wheelie;
}

// The gear is recorded and the engine volume dipped on every call; the event, the shift sound and
// the drive pause depend on the test below.
void RivloBikeController::CurrntGearProperty(int gear) {
    currentGearTemp = gear;
    // A shift only interrupts a bike that is driving forward on the ground, and only when the
    // last shift's sound has finished.
    engine::AudioSource* shiftSound = bikeAudio.gearShiftSound;
    // Without a shift sound this is false, so the sound then never holds back a pause.
    bool shiftSoundPlaying = shiftSound != nullptr && shiftSound->isPlaying();
    if (bikeInput.Accelerate > 0 && localBikeVelocity.z > 0 && !shiftSoundPlaying &&
        bikeIsGrounded) {
        bikeEvents.OnGearChange.Invoke();
        if (shiftSound != nullptr) shiftSound->Play();
        // Returns without waiting out the pause; the routine sets canAccelerate again later.
        StartRoutine(shiftingGear());
    }
    // Every shift dips the engine; the engine-sound step brings it back.
    if (bikeAudio.engineSound != nullptr) bikeAudio.engineSound->SetVolume(0.5f);
}

engine::Vector3 RivloBikeController::RotateVector(engine::Vector3 originalVector,
                                                  engine::Vector3 axis, float degree) {
    // The quaternion has to stand on the left to rotate the vector. Turning keeps the vector's
    // length, and 0 degrees returns it unchanged.
    return engine::Quaternion::AngleAxis(degree, axis) * originalVector;
}

// A coroutine: it gives up control at co_await and resumes after the pause, while the bike's frame
// and fixed steps carry on.
engine::Routine RivloBikeController::shiftingGear() {
    canAccelerate = false;
    co_await engine::WaitSeconds{kGearShiftPauseSeconds};
    // Whatever StartBike or StopBike did meanwhile, the end of the pause allows drive again.
    canAccelerate = true;
}

void RivloBikeController::Reflect(engine::Reflector<RivloBikeController>& r) {
    using C = RivloBikeController;
    // Set-up values are registered as Field, values that change while riding as State, and
    // callable methods as Operation. The keys are plain strings, so renaming a member does not
    // change its key.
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
        .State("speed", &C::speed)
        .Operation("StartBike", &C::StartBike)
        .Operation("StopBike", &C::StopBike)
        .Operation("reduceSurfaceNormalDownVelocity", &C::reduceSurfaceNormalDownVelocity);
}

}  // namespace rivlo
