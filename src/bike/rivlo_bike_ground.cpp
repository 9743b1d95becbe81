// Ground contact of the bike: one ray per wheel every frame, the combined ground normal and
// the rotator's targets, and every physics step gravity, the spring-and-damper suspension and
// the lift out of an over-compressed suspension.
#include <cmath>

#include "bike/bike_math.hpp"
#include "bike/rivlo_bike_controller.hpp"
#include "engine/core/mathf.hpp"
#include "engine/physics/physics.hpp"

namespace rivlo {

using engine::ForceMode;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using engine::mathf::kDeg2Rad;

namespace {
constexpr float kWheelReturnRate = 20;  // per second, a wheel in the air back to its parent
// Per second: at a 0.02 s frame the blend share is 50 * 0.02 = 1, so the rotator reaches its
// target within one frame.
constexpr float kOverCompressionAlignRate = 50;
constexpr float kDamperMinCompression = 0.05f;
constexpr float kSnapVelocityShare = 0.8f;
}  // namespace

// Casts from one radius above the wheel parent, so ground that has already risen past the parent's
// origin is still found. With radius 0.3 and wheel angle 0, a hit at 0.6 leaves the wheel at local
// height 0, and a hit at 0.5 lifts it by 0.1.
void RivloBikeController::PlaceWheelOnGround(Transform& wheelParent, Transform& wheel, float radius,
                                             float wheelAngle, float maxRaycastDistance,
                                             engine::RaycastHit& hit, bool& isGrounded,
                                             Vector3& normal) {
    Vector3 up = wheelParent.up();
    Vector3 origin = wheelParent.position() + up * radius;
    engine::RaycastHit found;
    if (engine::Physics::Raycast(world(), origin, -up, found, maxRaycastDistance,
                                 bikeSettings.drivableLayerMask)) {
        // hit is written on contact only. After a miss it still holds the previous contact, so its
        // distance and normal mean something only while isGrounded is true.
        hit = found;
        // At the end of the ray the wheel sits at its parent's origin; nearer ground lifts it.
        wheel.SetLocalPosition(
            {0, radius + radius / std::cos(wheelAngle * kDeg2Rad) - hit.distance, 0});
        isGrounded = true;
        normal = hit.normal;
    } else {
        // The wheel eases back by a share of its remaining offset, 0.4 at a 0.02 s frame. The
        // clamp stops a frame longer than 0.05 s from overshooting the parent.
        wheel.SetLocalPosition(
            engine::Lerp(wheel.localPosition(), Vector3::Zero(), clamp01(dt * kWheelReturnRate)));
        isGrounded = false;
        normal = Vector3::Up();
    }
}

// Needs both wheels' contact results first. The wheelie and airborne cases below overwrite or
// replace the contact-based directions, so their order matters.
void RivloBikeController::calculateSurfaceParams() {
    const BikeReferences& r = bikeReferences;
    if (frontWheelIsGrounded) {
        bikeIsGrounded = true;
        groundNormal = rearWheelIsGrounded ? normalizeOrZero(groundNormal_front + groundNormal_rear)
                                           : groundNormal_front;
    } else {
        bikeIsGrounded = rearWheelIsGrounded;
        groundNormal = rearWheelIsGrounded ? groundNormal_rear : Vector3::Up();
    }

    if (frontWheelIsGrounded || rearWheelIsGrounded) {
        Vector3 rotatorRight = r.Rotator->right();
        Vector3 f = normalizeOrZero(r.FrontWheel->position() - r.RearWheel->position());
        projectedBikeForward = normalizeOrZero(projectOntoPlane(f, rotatorRight));
        // Only the slope along the bike counts; a sideways tilt of the ground is ignored.
        Vector3 levelRight = normalizeOrZero(projectOntoPlane(rotatorRight, Vector3::Up()));
        // For a bike heading along z, a ground normal in the direction (0.3, 0.9, 0.3) loses its x
        // part and becomes (0, 0.9, 0.3) before normalising.
        Vector3 u = normalizeOrZero(projectOntoPlane(groundNormal, levelRight));
        projectedBikeUp = normalizeOrZero(projectOntoPlane(u, projectedBikeForward));
    }

    if (rearWheelIsGrounded && isDoingWheelie) {
        // The body levels out; the wheelie itself is the visual pitch.
        projectedBikeForward =
            normalizeOrZero(projectOntoPlane(r.Rotator->forward(), Vector3::Up()));
        projectedBikeUp = Vector3::Up();
    } else if (!frontWheelIsGrounded && !rearWheelIsGrounded) {
        // In the air groundNormal is world up, so the bike levels out while keeping its heading.
        projectedBikeForward =
            normalizeOrZero(projectOntoPlane(r.Rotator->forward(), groundNormal));
        projectedBikeUp = groundNormal;
    }

    // Events fire on a change only. One wheel lifting while the other still touches raises
    // nothing.
    if (bikeIsGrounded != wasGrounded) {
        if (bikeIsGrounded)
            bikeEvents.OnGrounded.Invoke();
        else
            bikeEvents.OnTakeOff.Invoke();
    }
    wasGrounded = bikeIsGrounded;
}

void RivloBikeController::AlignRotator(Transform& rotator, Vector3 projectedForward,
                                       Vector3 projectedUp) {
    // projectedForward may follow the line between the wheels, so the angle between that line and
    // the rotator's forward is added back here.
    Vector3 forwardTarget =
        RotateVector(projectedForward, -rotator.right(), projectedForwardOffsetAngle);
    Quaternion target = Quaternion::LookRotation(forwardTarget, projectedUp);
    // Over-compression outranks the other cases, so the body turns to the slope quickly when it is
    // pressed into the ground.
    float rate = compression_Total > bikeSuspension.MaxCompression ? kOverCompressionAlignRate
                 : bikeIsGrounded ? bikeSettings.alignRotatorSpeed_Ground
                                  : bikeSettings.alignRotatorSpeed_Air;
    rotator.SetRotation(Quaternion::Slerp(rotator.rotation(), target, rate * dt));
}

// Applied grounded or not and independent of mass; on the ground the suspension works against it.
void RivloBikeController::AddGravity() {
    bikeReferences.BikeRb->AddForce({0, -bikeSettings.gravity, 0}, ForceMode::Acceleration);
}

// Reads the hits of the latest frame, so several physics steps may share one measurement. With a
// ray length of 0.6, a hit at 0.45 gives a compression of 0.25; if the other wheel is in the air,
// the total is 0.125.
void RivloBikeController::calculateSuspensionParams() {
    compression_f =
        frontWheelIsGrounded
            ? clamp01((maxFrontRaycastDistance - frontWheelHit.distance) / maxFrontRaycastDistance)
            : 0.0f;
    compression_r =
        rearWheelIsGrounded
            ? clamp01((maxRearRaycastDistance - rearWheelHit.distance) / maxRearRaycastDistance)
            : 0.0f;
    compression_Total = clamp01((compression_f + compression_r) * 0.5f);
    float cf = std::cos(bikeGeometry.FrontWheelAngle * kDeg2Rad);
    float cr = std::cos(bikeGeometry.RearWheelAngle * kDeg2Rad);
    compressionForSnap = (compression_f * cf + compression_r * cr) * 0.5f;
    // The lift needed to return to MaxCompression. With both angles 0, both rays 0.6, both
    // compressions 0.9 and a limit of 0.8, it is 0.06. Below the limit it is negative, and
    // AddSuspension does not use it then.
    snapDistance = (cf * maxFrontRaycastDistance + cr * maxRearRaycastDistance) * 0.5f *
                   (compressionForSnap - bikeSuspension.MaxCompression);
}

void RivloBikeController::AddSuspension() {
    const BikeReferences& r = bikeReferences;
    engine::Rigidbody& rb = *r.BikeRb;
    // With only the front wheel down the push goes straight up, not along the front contact's
    // normal.
    Vector3 n = frontWheelIsGrounded && rearWheelIsGrounded ? groundNormal
                : rearWheelIsGrounded                       ? rearWheelHit.normal
                                                            : Vector3::Up();
    Vector3 d = normalizeOrZero(r.FrontWheelParent->position() - r.RearWheelParent->position());
    float s = Dot(r.Rotator->up(), transform().up());
    Vector3 v = normalizeOrZero(Vector3::Up() * s);
    // Perpendicular to the wheel line and to the vertical, so projecting along it keeps a side
    // slope from pushing the bike sideways.
    Vector3 sideAxis = normalizeOrZero(Cross(d, v));
    // The chosen normal within the bike's vertical plane.
    Vector3 dir = normalizeOrZero(projectOntoPlane(n, sideAxis));
    float w = Dot(dir, rb.velocity());
    // A SpringForce of 100, compression 0.25 and groundStickFactor 0.2 give 100 * (0.25 - 0.05) =
    // 20.
    float spring = bikeSuspension.SpringForce *
                   (compression_Total - compression_Total * bikeSuspension.groundStickFactor);
    float damper = 0;
    // A barely touching bike gets no damping, so it is not held back as it leaves the ground.
    // Above that, w = -2 with a 0.02 s step limits the damper to 100, which cancels exactly those
    // 2 m/s.
    if (compression_Total >= kDamperMinCompression) {
        // Never more than the whole velocity along dir in one step.
        float limit = std::fabs(w) / fixedDt;
        damper = engine::mathf::Clamp(w * bikeSuspension.DamperForce, -limit, limit);
    }
    Vector3 force = dir * (spring - damper);
    if (!bikeIsGrounded) return;

    if (compressionForSnap > bikeSuspension.MaxCompression) {
        // The flag allows one lift per over-compression. Without it each step would move the body
        // again until new rays were cast; it rearms on a grounded step at or below the limit.
        if (!bikeSnappedToGround) {
            rb.MovePosition(rb.position() + projectedBikeUp * snapDistance);
            reduceSurfaceNormalDownVelocity(kSnapVelocityShare);
            bikeSnappedToGround = true;
        }
    } else {
        bikeSnappedToGround = false;
    }

    float leanFactor = 1;
    // The cosine weakens the push as the bike leans, to half at 60 degrees, and gives the same
    // result for 330 as for -30. Without a lean transform the full push applies.
    if (r.LeanTransform != nullptr)
        leanFactor = std::cos(std::fabs(r.LeanTransform->localEulerAngles().z) * kDeg2Rad);
    rb.AddForce(force * leanFactor, ForceMode::Acceleration);
}

void RivloBikeController::reduceSurfaceNormalDownVelocity(float factor) {
    if (bikeReferences.BikeRb == nullptr) return;
    engine::Rigidbody& rb = *bikeReferences.BikeRb;
    // Only the part along projectedBikeUp shrinks: with up vertical and factor 0.8, (0, -5, 10)
    // becomes (0, -1, 10), so forward speed survives.
    Vector3 p = projectOntoAxis(rb.velocity(), projectedBikeUp);
    rb.SetVelocity(rb.velocity() - p * factor);
}

}  // namespace rivlo
