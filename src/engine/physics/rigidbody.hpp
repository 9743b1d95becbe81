#pragma once
// A simulated body. The colliders on its object and on descendants without a body of their own
// form its shape. Each fixed step the physics world integrates it semi-implicitly:
//   v ← (v + Σa·dt + Σ∆v) / (1 + drag·dt),   x ← x + v·dt   (then contacts and joints)
// where Σa holds the accelerations and forces added since the last step (gravity included when
// useGravity is set) and Σ∆v the impulses and velocity changes. velocity() returns the velocity
// at the start of the step plus any direct writes, never the pending Σa or Σ∆v.
#include <cstdint>

#include "engine/core/quaternion.hpp"
#include "engine/core/vector.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

class PhysicsWorld;
namespace physics_detail {
struct BodyRecord;
}

class Rigidbody : public Component {
public:
    static constexpr const char* kTypeName = "Rigidbody";
    static constexpr const char* kDescription = "A body moved by the physics engine (mass in kg, velocities in m/s and rad/s).";

    float mass = 1;             // kg
    float drag = 0;             // 1/s, linear damping
    float angularDrag = 0.05f;  // 1/s, angular damping
    bool useGravity = true;
    bool isKinematic = false;  // moved only by MovePosition/MoveRotation and transform writes
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    // The centre of mass is the volume-weighted centre of the body's colliders (computed when
    // the body is built) unless automaticCenterOfMass is off; then it is centerOfMass, in the
    // object's frame (unscaled).
    bool automaticCenterOfMass = true;
    Vector3 centerOfMass;
    RigidbodyInterpolation interpolation =
        RigidbodyInterpolation::None;  // poses are never interpolated

    bool freezeRotation() const {
        return HasAny(constraints, RigidbodyConstraints::FreezeRotation);
    }
    void SetFreezeRotation(bool freeze);

    Vector3 velocity() const { return velocity_; }
    void SetVelocity(Vector3 v) { velocity_ = v; }
    // World axes, radians per second.
    Vector3 angularVelocity() const { return angularVelocity_; }
    void SetAngularVelocity(Vector3 w) { angularVelocity_ = w; }

    // The pose the simulation holds (the object's origin and rotation); a write to the transform
    // by a script replaces it.
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 worldCenterOfMass() const;
    // The centre of mass in use, in the object's frame.
    Vector3 localCenterOfMass() const {
        return automaticCenterOfMass ? automaticCenter_ : centerOfMass;
    }
    void SetCenterOfMass(Vector3 local) {
        centerOfMass = local;
        automaticCenterOfMass = false;
    }
    // Dynamic bodies jump there at once, keeping their velocity; kinematic bodies travel there
    // during the next step.
    void MovePosition(Vector3 p);
    void MoveRotation(Quaternion q);

    // v + ω × (p − centre of mass), from velocity() and angularVelocity().
    Vector3 GetPointVelocity(Vector3 worldPoint) const;

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    // Also a torque about the centre of mass, which frozen rotation axes ignore.
    void AddForceAtPosition(Vector3 force, Vector3 worldPosition,
                            ForceMode mode = ForceMode::Force);
    // World axes.
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);

    // Principal moments of inertia in the object's rotation frame (kg·m²), from the colliders.
    Vector3 inertiaTensor() const { return inertia_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Reflect(Reflector<Rigidbody>& r);

private:
    friend class PhysicsWorld;
    // Picks up a pose written to the transform by a script since the physics last wrote it.
    void SyncFromTransform();
    bool transformMovedByScript() const;
    float inverseMass() const { return mass > 0 ? 1.0f / mass : 0.0f; }

    physics_detail::BodyRecord* record_ = nullptr;
    Vector3 position_;
    Quaternion rotation_;
    Vector3 velocity_;
    Vector3 angularVelocity_;
    Vector3 inertia_;
    Vector3 automaticCenter_;
    // Pending until the next step.
    Vector3 linearAcceleration_;   // m/s²
    Vector3 linearDelta_;          // m/s
    Vector3 torque_;               // N·m
    Vector3 angularAcceleration_;  // rad/s²
    Vector3 angularImpulse_;       // N·m·s
    Vector3 angularDelta_;         // rad/s
    Vector3 kinematicTargetPosition_;
    Quaternion kinematicTargetRotation_;
    bool hasKinematicTarget_ = false;
    bool poseChanged_ = false;  // position_/rotation_ differ from the simulation's
    std::uint64_t transformStamp_ = 0;
};

}  // namespace engine
