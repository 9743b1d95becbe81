/*
 * Collects what scripts ask of a body and keeps it for the physics world. The pose exists twice,
 * in position_ and rotation_ and in the transform; comparing change counts tells whether a script
 * has written the transform since the last sync, and without a record_ the transform is the only
 * source. Calls that move a simulated body therefore sync first, then change the held pose or, for
 * a kinematic body, set a target. Forces and torques only add to pending sums here.
 */
#include "engine/physics/rigidbody.hpp"

#include "engine/physics/physics_world.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"

namespace engine {

void Rigidbody::Reflect(Reflector<Rigidbody>& r) {
    r.Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("constraints", &Rigidbody::constraints)
        .Field("automaticCenterOfMass", &Rigidbody::automaticCenterOfMass)
        .Field("centerOfMass", &Rigidbody::centerOfMass)
        .Field("interpolation", &Rigidbody::interpolation)
        .SettableState("velocity", &Rigidbody::velocity_)
        .SettableState("angularVelocity", &Rigidbody::angularVelocity_);
}

void Rigidbody::OnEnable() {
    world().system<PhysicsWorld>().Add(*this);
}
void Rigidbody::OnDisable() {
    world().system<PhysicsWorld>().Remove(*this);
}
void Rigidbody::OnDestroy() {
    world().system<PhysicsWorld>().Forget(*this);
}

// Only the rotation bits change, so other constraints survive. Freezing also discards the current
// spin, and unfreezing does not bring it back.
void Rigidbody::SetFreezeRotation(bool freeze) {
    constexpr auto kRot = static_cast<std::uint32_t>(RigidbodyConstraints::FreezeRotation);
    auto bits = static_cast<std::uint32_t>(constraints);
    constraints = static_cast<RigidbodyConstraints>(freeze ? (bits | kRot) : (bits & ~kRot));
    if (freeze) angularVelocity_ = Vector3::Zero();
}

// Any count other than the stamped one means a write since the last sync. Without a record the
// answer is false, which makes SyncFromTransform do nothing.
bool Rigidbody::transformMovedByScript() const {
    return record_ != nullptr && transform().changeCount() != transformStamp_;
}

void Rigidbody::SyncFromTransform() {
    if (!transformMovedByScript()) return;
    position_ = transform().position();
    rotation_ = transform().rotation();
    transformStamp_ = transform().changeCount();
    poseChanged_ = true;
    // A script's write to the transform overrides a kinematic move still waiting.
    hasKinematicTarget_ = false;
}

// Const, so it cannot sync; it reads through to the transform instead, and a script sees its own
// write at once.
Vector3 Rigidbody::position() const {
    return record_ == nullptr || transformMovedByScript() ? transform().position() : position_;
}

Quaternion Rigidbody::rotation() const {
    return record_ == nullptr || transformMovedByScript() ? transform().rotation() : rotation_;
}

Vector3 Rigidbody::worldCenterOfMass() const {
    return position() + rotation() * localCenterOfMass();
}

void Rigidbody::MovePosition(Vector3 p) {
    if (record_ == nullptr) {
        transform().SetPosition(p);
        return;
    }
    // Without this, an earlier transform write would still count as new, and the next sync would
    // overwrite p with it.
    SyncFromTransform();
    if (isKinematic) {
        // A target is a whole pose. The half not asked for defaults to the current one, but only
        // when no target is waiting, so MovePosition and MoveRotation combine in either order.
        if (!hasKinematicTarget_) kinematicTargetRotation_ = rotation_;
        kinematicTargetPosition_ = p;
        hasKinematicTarget_ = true;
        return;
    }
    position_ = p;
    poseChanged_ = true;
    world().system<PhysicsWorld>().PoseChanged(*this);
}

void Rigidbody::MoveRotation(Quaternion q) {
    q = q.Normalized();
    if (record_ == nullptr) {
        transform().SetRotation(q);
        return;
    }
    SyncFromTransform();
    if (isKinematic) {
        if (!hasKinematicTarget_) kinematicTargetPosition_ = position_;
        kinematicTargetRotation_ = q;
        hasKinematicTarget_ = true;
        return;
    }
    rotation_ = q;
    poseChanged_ = true;
    world().system<PhysicsWorld>().PoseChanged(*this);
}

// With no linear velocity and a spin of (0, 0, 2), a point 3 along x from the centre moves at (0,
// 6, 0).
Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
    return velocity_ + Cross(angularVelocity_, worldPoint - worldCenterOfMass());
}

// Mass is applied at the time of the call: 10 N on 2 kg adds 5 m/s², and a later change of mass
// does not rescale it. A mass of zero or less gives an inverse of 0, so Force and Impulse then add
// nothing.
void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            linearAcceleration_ += force * inverseMass();
            break;
        case ForceMode::Acceleration:
            linearAcceleration_ += force;
            break;
        case ForceMode::Impulse:
            linearDelta_ += force * inverseMass();
            break;
        case ForceMode::VelocityChange:
            linearDelta_ += force;
            break;
    }
}

// Unlike AddForce, nothing is divided here: torque_ and angularImpulse_ stay in units that still
// need the inertia, apart from the two sums that do not.
void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            torque_ += torque;
            break;
        case ForceMode::Acceleration:
            angularAcceleration_ += torque;
            break;
        case ForceMode::Impulse:
            angularImpulse_ += torque;
            break;
        case ForceMode::VelocityChange:
            angularDelta_ += torque;
            break;
    }
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 worldPosition, ForceMode mode) {
    AddForce(force, mode);
    Vector3 arm = worldPosition - worldCenterOfMass();
    // The mass-independent modes act like the force or impulse that gives this body that
    // acceleration or velocity change, so the torque scales with the mass.
    switch (mode) {
        case ForceMode::Force:
            torque_ += Cross(arm, force);
            break;
        case ForceMode::Acceleration:
            // For 2 kg, an acceleration of (0, 3, 0) at arm (1, 0, 0) acts as a force of 6 and
            // adds a torque of (0, 0, 6).
            torque_ += Cross(arm, force * mass);
            break;
        case ForceMode::Impulse:
            angularImpulse_ += Cross(arm, force);
            break;
        case ForceMode::VelocityChange:
            angularImpulse_ += Cross(arm, force * mass);
            break;
    }
}

}  // namespace engine
