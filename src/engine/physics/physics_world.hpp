#pragma once
// The physics service of a world: one simulation step per fixed step, ray casts, and the
// first-contact reports delivered after each step.
#include <limits>
#include <memory>

#include "engine/core/raycast_hit.hpp"
#include "engine/core/vector.hpp"
#include "engine/scene/field_type.hpp"
#include "engine/scene/world_system.hpp"

namespace engine {

class Rigidbody;
class Collider;
class Joint;

struct PhysicsSettings {
    Vector3 gravity{0, -9.81f, 0};
    int solverIterations = 10;
};

class PhysicsWorld : public WorldSystem {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    const PhysicsSettings& settings() const { return settings_; }
    Vector3 gravity() const { return settings_.gravity; }
    void SetGravity(Vector3 g) { settings_.gravity = g; }

    // The closest non-trigger collider of a layer in `mask` along the ray, at most maxDistance
    // away (a hit at exactly that distance counts). Colliders that contain the origin and
    // inactive colliders are never hit; a zero direction hits nothing. Queries see the poses of
    // the last step, MovePosition/MoveRotation and colliders enabled or disabled since; other
    // transform writes reach the simulation at the next step or at SyncTransforms().
    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                 LayerMask mask = LayerMask::Everything());

    // Whether a ray on `mask` may meet a collider of a body (something the simulation or a
    // script moves). True also while unknown: after a structure change, until the next ray
    // cast or parallel phase. Steps that cast rays from several threads check it: their rays
    // then see only colliders that nothing moves meanwhile.
    bool RaysMaySeeBodies(LayerMask mask) const;
    // Components' parallel steps may cast rays: the structure is brought up to date once
    // before them, and the rays, the same as serial ones, are safe from any thread until the
    // end. Nothing may change the simulation in between.
    void OnBeginParallelSteps() override;
    void OnEndParallelSteps() override;

    // Applies transform writes made since the last step to bodies and colliders now.
    void SyncTransforms();

    // Bodies and static colliders currently simulated (for tools and tests).
    int bodyCount() const;
    int staticColliderCount() const;

    void OnSimulate(float dt) override;
    void OnAfterSimulate() override;
    // Colliders and bodies that went live during the frame join the simulation at its end, not
    // at the next step: frames without a step (one in six at 60 frames a second and 50 steps)
    // would otherwise hand two frames' worth of new objects to the next one. Thousands of
    // scattered props placed over a few frames so cost each frame its own share.
    void OnFrameEnd() override;

    // Called by the components when they go live or stop.
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(Joint& joint);
    void Remove(Joint& joint);
    // A body is being destroyed: joints stop referring to it.
    void Forget(Rigidbody& body);
    // A body's pose was set directly; ray casts see it before the next step.
    void PoseChanged(Rigidbody& body);

    struct Impl;

private:
    PhysicsSettings settings_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
