// Moving the bike along the ground: sideways grip, drive, reverse, brakes and rolling
// resistance every physics step, the gear from the speed, and the wheel slips every frame.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "bike/bike_math.hpp"
#include "bike/rivlo_bike_controller.hpp"
#include "engine/core/mathf.hpp"

namespace rivlo {

using engine::ForceMode;
using engine::Vector3;

namespace {
constexpr float kMinSideSlip = 0.01f;  // m/s of sideways wheel speed that still counts as none
constexpr float kMinSlipSpeed = 1;     // m/s below which only a burnout slips
}  // namespace

Vector3 RivloBikeController::GroundForward() const {
    return projectOntoPlane(projectedBikeForward, groundNormal);
}

void RivloBikeController::AddFriction() {
    if (!bikeIsGrounded || isBournoutRotating) return;
    const BikeSettings& s = bikeSettings;
    float vx = localBikeVelocity.x;
    float factor = bikeInput.HandBrake > 0 ? s.driftFrictionFactor : 1.0f;
    float k = bikeCurves.FrictionCurve.Evaluate(std::fabs(vx / s.maxSpeed));
    float a = s.frictionCoefficient * (-vx) / fixedDt * k;
    bikeReferences.BikeRb->AddForceAtPosition(bikeReferences.Rotator->right() * a * factor,
                                              transform().position(), ForceMode::Acceleration);
}

void RivloBikeController::HandleAccelerationAndReverse() {
    if (!bikeIsGrounded || !canAccelerate || isDoingBurnout) return;
    const BikeSettings& s = bikeSettings;
    float vz = localBikeVelocity.z;
    float a = 0;
    if (bikeInput.HandBrake > 0) {
        isApplyingHandBrake = true;
        a = vz < 0 ? s.handBrakeDeceleration : -s.handBrakeDeceleration;
    } else {
        isApplyingHandBrake = false;
        if (bikeInput.Accelerate > 0) {
            if (vz >= 0)
                a = std::min(
                    s.acceleration * bikeCurves.AccelerationCurve.Evaluate(speed / s.maxSpeed),
                    (s.maxSpeed - vz) / fixedDt);
            else
                a = s.deceleration;
            isApplyingBrake = vz < 0;
        } else if (bikeInput.Reverse > 0) {
            if (vz < 0)
                a = std::max(-s.reverseAcceleration * bikeCurves.ReverseAccelerationCurve.Evaluate(
                                                          speed / s.reverseMaxSpeed),
                             -(vz + s.reverseMaxSpeed) / fixedDt);
            else
                a = -s.deceleration;
            isApplyingBrake = vz >= 0;
        } else {
            AddRollingResistance();
            isApplyingBrake = false;
        }
    }
    // The hand brake stops the bike but never pushes it backwards.
    if (isApplyingHandBrake) {
        float limit = std::fabs(vz / fixedDt);
        a = engine::mathf::Clamp(a, -limit, limit);
    }
    bikeReferences.BikeRb->AddForce(GroundForward() * a, ForceMode::Acceleration);
}

void RivloBikeController::AddRollingResistance() {
    float vz = localBikeVelocity.z;
    float r = bikeSettings.rollingResistance;
    Vector3 f = GroundForward() * (vz >= 0 ? -r : r);
    // Near standstill the resistance fades out with the speed.
    bikeReferences.BikeRb->AddForce(clampLength(f, r * std::fabs(vz)), ForceMode::Acceleration);
}

void RivloBikeController::ApplyBrake() {
    float vz = localBikeVelocity.z;
    float d = bikeSettings.deceleration;
    Vector3 f = GroundForward() * (vz >= 0 ? -d : d);
    bikeReferences.BikeRb->AddForce(clampLength(f, d * std::fabs(vz)), ForceMode::Acceleration);
}

void RivloBikeController::CalculateWheelSlips() {
    const BikeReferences& r = bikeReferences;
    if (isApplyingBrake) {
        forwardSlip_frontWheel = 1;
        forwardSlip_rearWheel = 1;
    } else if (isApplyingHandBrake || isDoingBurnout) {
        forwardSlip_frontWheel = 0;
        forwardSlip_rearWheel = 1;
    } else {
        forwardSlip_frontWheel = 0;
        forwardSlip_rearWheel = 0;
    }
    auto sideSlip = [&](const engine::Transform& wheelParent) {
        Vector3 side = normalizeOrZero(projectOntoPlane(wheelParent.right(), projectedBikeUp));
        float c = Dot(side, r.BikeRb->GetPointVelocity(wheelParent.position()));
        return std::fabs(c) < kMinSideSlip ? 0.0f : c / bikeSettings.maxSpeed;
    };
    sideSlip_frontWheel = sideSlip(*r.FrontWheelParent);
    sideSlip_rearWheel = sideSlip(*r.RearWheelParent);

    if (speed < kMinSlipSpeed) {
        TotalSlip_frontWheel = 0;
        TotalSlip_rearWheel = 0;
    } else {
        TotalSlip_frontWheel = std::fabs((forwardSlip_frontWheel + sideSlip_frontWheel) * 0.5f);
        TotalSlip_rearWheel = std::fabs((forwardSlip_rearWheel + sideSlip_rearWheel) * 0.5f);
    }
    if (isDoingBurnout)
        TotalSlip_rearWheel = std::fabs((forwardSlip_rearWheel + sideSlip_rearWheel) * 0.5f);
    if (!bikeIsGrounded) {
        TotalSlip_frontWheel = 0;
        TotalSlip_rearWheel = 0;
    }
}

void RivloBikeController::UpdateGearShift() {
    // The gear counts the thresholds the speed exceeds; at or below the first it keeps its value.
    // Without thresholds there are no gears to pick from.
    for (std::size_t i = 0; i < gearSpeeds.size() && speed > static_cast<float>(gearSpeeds[i]); ++i)
        currentGear = static_cast<int>(i) + 1;
    if (currentGearTemp != currentGear) CurrntGearProperty(currentGear);
}

}  // namespace rivlo
