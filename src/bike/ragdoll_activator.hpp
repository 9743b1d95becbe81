#pragma once
// The bike's crash handler, on the bike's root next to its rigid body. A hard enough impact on
// the upper part of the bike replaces bike and rider with a dummy bike and a rider ragdoll that
// carry on with the bike's motion, and points the bike's camera rig at the ragdoll's hips.
// ReEnableBike brings the bike back where it crashed.
#include <memory>
#include <vector>

#include "engine/scene/component.hpp"
#include "engine/scene/event_list.hpp"
#include "engine/scene/object_handle.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {
class Animator;
class CapsuleCollider;
class Rigidbody;
class Template;
}  // namespace engine

namespace rivlo {

class RivloBikeController;
class CameraController;

class RagdollActivator : public engine::Component {
public:
    static constexpr const char* kTypeName = "RagdollActivator";
    static constexpr const char* kDescription = "Detects a hard crash and replaces the bike and rider by a dummy bike and a ragdoll.";

    RivloBikeController* bikeController = nullptr;
    CameraController* cameraController = nullptr;
    std::shared_ptr<engine::Template> dummyBikeTemplate;
    std::shared_ptr<engine::Template> characterRagdollTemplate;
    engine::Animator* characterAnimator = nullptr;
    float impactThreshold = 10;        // impulse per unit of bike mass, m/s
    float minimumCollisionSpeed = 5;   // m/s
    bool IgnoreBottomCollision = true;
    engine::EventList onRagdollActivated;
    engine::EventList onBikeReEnabled;

    // Run-time state.
    engine::Rigidbody* bikeRigidbody = nullptr;
    bool isRagdollActivated = false;
    engine::SceneObject* bikeRagdollInstance = nullptr;
    engine::SceneObject* characterRagdollInstance = nullptr;
    engine::Transform* hipTransform = nullptr;
    engine::CapsuleCollider* bikeCollider = nullptr;

    // Restores a crashed bike where it lies; nothing when it is not crashed.
    void ReEnableBike();
    // Crashes the bike at once unless it is crashed already.
    void ForceActivateRagdoll();
    void ResetBike();
    void setCameraTargetToRagdoll();
    void resetCameratoBike();

    void OnCreate() override;
    void OnStart() override;
    void OnCollision(const engine::Collision& collision) override;

    static void Reflect(engine::Reflector<RagdollActivator>& r);

private:
    void ActivateRagdoll();
    void CopyRiderPose(engine::SceneObject& ragdoll);
    void GiveVelocity(engine::SceneObject& root);
    void DestroyInstance(engine::SceneObject*& instance, engine::ObjectHandle& life);

    std::vector<engine::Rigidbody*> bodies_;  // reused between crashes
    // The instances may be destroyed by others (a scene load); these notice it.
    engine::ObjectHandle bikeRagdollLife_, characterRagdollLife_;
};

}  // namespace rivlo
