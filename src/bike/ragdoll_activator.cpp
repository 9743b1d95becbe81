/*
 * Judges from collision speed, impulse and contact height whether the bike has crashed, then swaps
 * the live bike for spawned replacements and later swaps it back. OnStart caches the physics parts
 * and hooks the camera methods to the two events, so a crash or a recovery reaches the camera
 * through Invoke. isRagdollActivated gates both directions: a crash is accepted while it is false,
 * a recovery while it is true. During a crash the bike's object is only switched off, which leaves
 * its components in place for ReEnableBike to use again.
 */
#include "bike/ragdoll_activator.hpp"

#include "bike/camera_controller.hpp"
#include "bike/rivlo_bike_controller.hpp"
#include "engine/animation/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/world.hpp"

namespace rivlo {

using engine::Transform;
using engine::Vector3;

// A handler that is already assigned is kept, so a reference set in the scene wins over this one.
void RagdollActivator::OnCreate() {
    // Scenes may leave the bike's back reference to its crash handler unset.
    if (bikeController && bikeController->bikeReferences.ragdollActivator == nullptr)
        bikeController->bikeReferences.ragdollActivator = this;
}

// The body comes from this object, the collider from the bike's references. Either may be null:
// the methods below then fall back to mass 1, zero velocity or the object's own position.
void RagdollActivator::OnStart() {
    bikeRigidbody = GetComponent<engine::Rigidbody>();
    bikeCollider = bikeController ? bikeController->bikeReferences.collider : nullptr;
    onRagdollActivated.AddListener([this] { setCameraTargetToRagdoll(); });
    onBikeReEnabled.AddListener([this] { resetCameratoBike(); });
}

void RagdollActivator::OnCollision(const engine::Collision& collision) {
    if (isRagdollActivated || collision.contacts.empty()) return;

    // Heights in the lean frame: the contact against the centre of the bike's collider.
    bool aboveCentre = true;
    // With the option off, aboveCentre stays true and a contact at any height can crash the bike.
    if (IgnoreBottomCollision) {
        const Transform* lean = bikeController ? bikeController->bikeReferences.LeanTransform : nullptr;
        const Transform& frame = lean ? *lean : transform();
        // Only the first contact is judged. Both heights are taken along the frame's own up axis,
        // so the test turns with the bike as it leans.
        const float contactHeight = frame.InverseTransformPoint(collision.contacts[0].point).y;
        const Vector3 centre = bikeCollider ? bikeCollider->bounds().center : transform().position();
        const float centreHeight = frame.InverseTransformPoint(centre).y;
        aboveCentre = contactHeight > centreHeight;
    }

    // Both limits are strict and both must be passed. With the default limits, mass 150 and
    // impulse 1800 give 12, which is above 10, so an upper contact at 6 m/s is a crash; impulse
    // 1500 gives exactly 10 and is not.
    if (!(collision.relativeVelocity.Length() > minimumCollisionSpeed)) return;
    const float mass = bikeRigidbody ? bikeRigidbody->mass : 1.0f;
    const float impact = collision.impulse.Length() / mass;
    if (impact > impactThreshold && aboveCentre) ActivateRagdoll();
}

void RagdollActivator::ForceActivateRagdoll() {
    if (!isRagdollActivated) ActivateRagdoll();
}

void RagdollActivator::ResetBike() {
    if (isRagdollActivated) ReEnableBike();
}

// Callers check isRagdollActivated first. A second run during a crash would overwrite the instance
// pointers and handles, and the first pair could no longer be destroyed from here.
void RagdollActivator::ActivateRagdoll() {
    isRagdollActivated = true;

    const Transform* lean = bikeController ? bikeController->bikeReferences.LeanTransform : nullptr;
    const Transform& pose = lean ? *lean : transform();
    const Vector3 position = pose.position();
    const engine::Quaternion rotation = pose.rotation();

    // An unset template leaves its instance out; the crash itself still happens.
    if (dummyBikeTemplate) {
        bikeRagdollInstance = &world().Instantiate(*dummyBikeTemplate, position, rotation);
        bikeRagdollLife_ = bikeRagdollInstance->handle();
    }
    if (characterRagdollTemplate) {
        characterRagdollInstance = &world().Instantiate(*characterRagdollTemplate, position, rotation);
        characterRagdollLife_ = characterRagdollInstance->handle();
        CopyRiderPose(*characterRagdollInstance);
    }

    // Done before the bike is switched off, so the velocities are read from a body that is still
    // active.
    if (bikeRagdollInstance) GiveVelocity(*bikeRagdollInstance);
    if (characterRagdollInstance) GiveVelocity(*characterRagdollInstance);

    // The event comes last: its listeners find the bike switched off and the ragdoll posed and
    // moving.
    sceneObject().SetActive(false);
    onRagdollActivated.Invoke();
}

// Copies world rotations and no positions, so the ragdoll keeps its own bone lengths. If either
// animator is missing it stays in the template's pose; a bone missing on one side is skipped.
void RagdollActivator::CopyRiderPose(engine::SceneObject& ragdoll) {
    const engine::Animator* ragdollAnimator = ragdoll.GetComponent<engine::Animator>();
    if (ragdollAnimator == nullptr || characterAnimator == nullptr) return;
    // Parents come before their children in the enumeration, so no copied bone moves again.
    for (int i = 0; i < engine::kHumanBoneCount; ++i) {
        const auto bone = static_cast<engine::HumanBodyBones>(i);
        const Transform* rider = characterAnimator->GetBoneTransform(bone);
        Transform* target = ragdollAnimator->GetBoneTransform(bone);
        if (rider && target) target->SetRotation(rider->rotation());
    }
}

void RagdollActivator::GiveVelocity(engine::SceneObject& root) {
    const Vector3 velocity = bikeRigidbody ? bikeRigidbody->velocity() : Vector3::Zero();
    const Vector3 angularVelocity = bikeRigidbody ? bikeRigidbody->angularVelocity() : Vector3::Zero();
    // The buffer may still hold the bodies of the object handled before; clearing drops them but
    // keeps the storage.
    bodies_.clear();
    root.GetComponentsInChildren<engine::Rigidbody>(bodies_);
    for (engine::Rigidbody* body : bodies_) {
        if (!body->isActiveAndEnabled()) continue;
        body->SetVelocity(velocity);
        body->SetAngularVelocity(angularVelocity);
    }
}

// Looks the ragdoll up through its handle rather than the raw pointer, which would dangle if the
// object had been destroyed elsewhere. With no ragdoll alive, hipTransform stays null and the
// cameras keep their targets.
void RagdollActivator::setCameraTargetToRagdoll() {
    hipTransform = nullptr;
    if (engine::SceneObject* ragdoll = characterRagdollLife_.Get()) {
        const engine::Animator* animator = ragdoll->GetComponent<engine::Animator>();
        hipTransform = animator ? animator->GetBoneTransform(engine::HumanBodyBones::Hips) : nullptr;
        // A ragdoll without a hips bone is still worth watching.
        if (hipTransform == nullptr) hipTransform = &ragdoll->transform();
    }
    if (cameraController && hipTransform) cameraController->SetCameratarget(hipTransform, hipTransform);
}

void RagdollActivator::resetCameratoBike() {
    if (cameraController) cameraController->resetCameratarget();
}

// Takes both arguments by reference and empties both, so a repeated call finds nothing to destroy.
void RagdollActivator::DestroyInstance(engine::SceneObject*& instance, engine::ObjectHandle& life) {
    if (engine::SceneObject* live = life.Get()) world().Destroy(*live);
    instance = nullptr;
    life = {};
}

// The ragdoll and the dummy bike are this component's own: they go with it.
void RagdollActivator::OnDestroy() {
    DestroyInstance(bikeRagdollInstance, bikeRagdollLife_);
    DestroyInstance(characterRagdollInstance, characterRagdollLife_);
}

void RagdollActivator::ReEnableBike() {
    if (!isRagdollActivated) return;
    DestroyInstance(bikeRagdollInstance, bikeRagdollLife_);
    DestroyInstance(characterRagdollInstance, characterRagdollLife_);
    hipTransform = nullptr;

    // isRagdollActivated is still true here, so a collision reported while the bike comes back is
    // ignored by OnCollision.
    sceneObject().SetActive(true);

    if (bikeController) {
        // Allows drive again whatever had cleared it, such as a gear-shift pause that was running
        // at the crash.
        bikeController->canAccelerate = true;
        if (engine::AudioSource* engineSound = bikeController->bikeAudio.engineSound)
            engineSound->SetPitch(bikeController->bikeAudio.minPitch);
        if (Transform* lean = bikeController->bikeReferences.LeanTransform)
            lean->SetLocalRotation(engine::Quaternion::Identity());
    }
    // Without this the bike could go on with the motion it had when it crashed.
    if (bikeRigidbody) {
        bikeRigidbody->SetVelocity(Vector3::Zero());
        bikeRigidbody->SetAngularVelocity(Vector3::Zero());
    }
    // Cleared before the event, so a listener may already crash the bike again.
    isRagdollActivated = false;
    onBikeReEnabled.Invoke();
}

void RagdollActivator::Reflect(engine::Reflector<RagdollActivator>& r) {
    using T = RagdollActivator;
    r.Field("bikeController", &T::bikeController)
        .Field("cameraController", &T::cameraController)
        .Field("dummyBikeTemplate", &T::dummyBikeTemplate)
        .Field("characterRagdollTemplate", &T::characterRagdollTemplate)
        .Field("characterAnimator", &T::characterAnimator)
        .Field("impactThreshold", &T::impactThreshold)
        .Field("minimumCollisionSpeed", &T::minimumCollisionSpeed)
        .Field("IgnoreBottomCollision", &T::IgnoreBottomCollision)
        .Field("onRagdollActivated", &T::onRagdollActivated)
        .Field("onBikeReEnabled", &T::onBikeReEnabled)
        .State("isRagdollActivated", &T::isRagdollActivated)
        .Operation("ReEnableBike", &T::ReEnableBike)
        .Operation("ForceActivateRagdoll", &T::ForceActivateRagdoll)
        .Operation("ResetBike", &T::ResetBike)
        .Operation("setCameraTargetToRagdoll", &T::setCameraTargetToRagdoll)
        .Operation("resetCameratoBike", &T::resetCameratoBike);
}

}  // namespace rivlo
