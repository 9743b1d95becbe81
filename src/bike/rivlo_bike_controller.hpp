#pragma once
// The component that makes one motorbike ride: its settings records, its ground, drive, lean
// and gear state, and the operations other components and event lists call on it. The body is
// one rigid body whose forces the controller applies itself as accelerations; heading and
// ground alignment live on the rotator transform.
#include <vector>

#include "bike/bike_audio.hpp"
#include "bike/bike_curves.hpp"
#include "bike/bike_events.hpp"
#include "bike/bike_geometry.hpp"
#include "bike/bike_input.hpp"
#include "bike/biker_animation_targets.hpp"
#include "bike/camera_controller.hpp"
#include "bike/ragdoll_activator.hpp"
#include "bike/bike_references.hpp"
#include "bike/bike_settings.hpp"
#include "bike/bike_suspension.hpp"
#include "bike/skidmark_controller.hpp"
#include "engine/animation/particle_system.hpp"
#include "engine/core/raycast_hit.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/vector.hpp"
#include "engine/rigging/hierarchy_isolation.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/isolated_steps.hpp"
#include "engine/scene/type_info.hpp"

namespace rivlo {

class RivloBikeController : public engine::Component, public engine::IsolatedSteps {
public:
    static constexpr const char* kTypeName = "RivloBikeController";
    static constexpr const char* kDescription = "The motorbike: ground probing, suspension, drive, braking, steering, lean, wheelies and gears.";

    // Settings, in the order scene files list them. bikeInput is written every frame by the
    // input provider (or through provideInput) and is not read from files.
    BikeInput bikeInput;
    BikeReferences bikeReferences;
    BikeGeometry bikeGeometry;
    BikeSuspension bikeSuspension;
    BikeSettings bikeSettings;
    BikeCurves bikeCurves;
    BikeAudio bikeAudio;
    std::vector<int> gearSpeeds = {40, 80, 120, 160, 220};  // m/s thresholds, ascending
    int currentGear = 1;                                    // 1 ... gearSpeeds.size()
    BikeEvents bikeEvents;

    // Measured or kept by the controller; not read from files.
    float projectedForwardOffsetAngle =
        0;                              // degrees between rotator forward and the wheel-parent line
    bool bikeIsGrounded = false;        // at least one wheel on drivable ground
    bool frontWheelIsGrounded = false;  // the front ray hit this frame
    bool rearWheelIsGrounded = false;   // the rear ray hit this frame
    bool isDoingWheelie = false;
    bool canAccelerate = true;  // drive and brake input accepted
    bool canTurn = true;        // kept by StartBike and StopBike; turning does not read it

    // Written only by the controller, read by the rider, crash and camera components.
    engine::Vector3 localBikeVelocity;  // body velocity in the rotator's frame, m/s
    int CurrentSteerInput = 0;          // -1 left, 0, +1 right, for this frame
    SkidmarkController* skidmarkController = nullptr;
    bool isDoingBurnout = false;
    float currentLeanAngle = 0;  // degrees of target roll, positive to the left

    // Drive allowed again, turning allowed, engine sound audible.
    void StartBike();
    // Drive and turning refused, engine sound muted.
    void StopBike();
    // Input from any source other than the input provider (an AI, a replay).
    void provideInput(float accelerate, float reverse, float handBrake, float steerLeft,
                      float steerRight, float wheelie);
    // The gear last set. Setting it runs the gear-change reaction: with the throttle open,
    // moving forward and on the ground, OnGearChange is raised and drive pauses for 0.3 s.
    int CurrntGearProperty() const { return currentGearTemp; }
    void CurrntGearProperty(int gear);
    // originalVector rotated by degree degrees about axis (a zero axis leaves it unchanged).
    static engine::Vector3 RotateVector(engine::Vector3 originalVector, engine::Vector3 axis,
                                        float degree);
    // Removes the share `factor` of the body's velocity along the target up direction, both
    // the part moving up and the part moving down.
    void reduceSurfaceNormalDownVelocity(float factor);

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnFixedStep() override;
    void OnDestroy() override;
    // The frame step keeps to the bike's hierarchy and the skidmark object it made, unless an
    // event it raises has listeners or its ground rays may meet moving colliders; then it
    // runs in order with the others. The fixed step always does (gear changes start routines
    // and sounds).
    const engine::Transform* IsolatedStepRoot(engine::IsolatedStep step) override;

    static void Reflect(engine::Reflector<RivloBikeController>& r);

private:
    // The skidmark object this bike made for itself, destroyed with it.
    engine::ObjectHandle skidmarksLife_;
    SkidmarkController* ownSkidmarks_ = nullptr;
    // Whether the frame step's transforms all lie in the bike's hierarchy, kept between frames.
    engine::HierarchyIsolation isolation_;
    std::vector<engine::Transform*> isolationScratch_;

    // Drive pauses while the gear engages.
    engine::Routine shiftingGear();

    // Whether the parts the riding model cannot do without are assigned; reported once.
    bool HasRequiredReferences();

    // Ground contact, every frame (rivlo_bike_ground.cpp).
    void PlaceWheelOnGround(engine::Transform& wheelParent, engine::Transform& wheel, float radius,
                            float wheelAngle, float maxRaycastDistance, engine::RaycastHit& hit,
                            bool& isGrounded, engine::Vector3& normal);
    void calculateSurfaceParams();
    void AlignRotator(engine::Transform& rotator, engine::Vector3 projectedForward,
                      engine::Vector3 projectedUp);
    // Gravity and suspension, every physics step.
    void AddGravity();
    void calculateSuspensionParams();
    void AddSuspension();

    // Grip, drive, braking, slips and gears (rivlo_bike_drive.cpp).
    void AddFriction();
    void HandleAccelerationAndReverse();
    void AddRollingResistance();
    void ApplyBrake();
    void CalculateWheelSlips();
    void UpdateGearShift();
    // Ground-forward direction of the drive and brakes, not renormalised.
    engine::Vector3 GroundForward() const;

    // Handlebar, turning, lean, burnout, wheelie and wheel spin (rivlo_bike_steering.cpp).
    void steeringAnimation(float direction);
    void AddTurning(float direction);
    void leaningAnimation(float direction);
    void ApplyBurnoutRotation();
    void wheelieAnimation();
    void tireAnimation();
    void HandleBurnoutAndRotation();
    void SpinWheel(engine::Transform& wheel, const engine::Transform& wheelParent, float degrees);

    // Skidmark object and tyre smoke spawned from the templates at creation; engine sound,
    // skidmarks, smoke and skid sound every frame (bike_effects.cpp).
    void SpawnSkidmarks();
    void SpawnTireSmoke();
    void UpdateEngineSound();
    void UpdateSkidmarks();
    void UpdateTireSmoke();
    void UpdateSkidSound();
    // Tests drive the effect steps from hand-set run-time state.
    friend struct BikeEffectsProbe;

    // Seconds of this frame and of one physics step, taken when each step begins.
    float dt = 0;
    float fixedDt = 0.02f;
    bool referencesReady = false;
    bool reportedMissingReferences = false;
    // Length of localBikeVelocity, refreshed with it (for traces and tools).
    float speed = 0;

    // Ground rays and contact, measured before the first frame and every frame.
    float maxFrontRaycastDistance = 0;
    float maxRearRaycastDistance = 0;
    float wheelbase = 0;
    float snapDistance = 0;
    engine::Vector3 groundNormal;
    engine::Vector3 groundNormal_front;
    engine::Vector3 groundNormal_rear;
    engine::Vector3 projectedBikeForward;
    engine::Vector3 projectedBikeUp;
    engine::RaycastHit frontWheelHit;
    engine::RaycastHit rearWheelHit;
    // Suspension, 0 ... 1.
    float compression_f = 0;
    float compression_r = 0;
    float compression_Total = 0;
    engine::ParticleSystem* tireSmoke_ps = nullptr;
    bool wasGrounded = false;
    bool bikeSnappedToGround = false;
    float compressionForSnap = 0;
    // Drive, steering, lean and burnout.
    bool isApplyingBrake = false;
    bool isApplyingHandBrake = false;
    float currentSteerAngle = 0;  // degrees
    float steerSmoother = 0;
    bool isBournoutRotating = false;
    float burnoutLerp = 0;        // 0 ... 1
    float rotationAmount = 0;     // degrees per physics step
    float rotationDirection = 0;  // -1 or +1 once a spin has run
    float leanSmoother = 0;       // -1 ... +1
    int currentGearTemp = 0;
    // Slips feeding smoke, skid sound and skidmarks.
    float forwardSlip_frontWheel = 0;
    float forwardSlip_rearWheel = 0;
    float sideSlip_frontWheel = 0;
    float sideSlip_rearWheel = 0;
    float TotalSlip_frontWheel = 0;
    float TotalSlip_rearWheel = 0;
    int skidmarkIndexFront = -1;
    int skidmarkIndexRear = -1;
};

}  // namespace rivlo
