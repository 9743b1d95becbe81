#pragma once
// The scene objects a bike is built from. All of them come from the scene; none has a default.
#include <memory>

#include "bike/biker_animation_targets.hpp"
#include "bike/camera_controller.hpp"
#include "bike/ragdoll_activator.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/type_info.hpp"

namespace rivlo {

struct BikeReferences {
    static constexpr const char* kTypeName = "BikeReferences";

    // Carries the heading and the alignment with the ground; turned by the controller.
    engine::Transform* Rotator = nullptr;
    // Local rotation set to the wheelie pitch about local x.
    engine::Transform* WheelieTransform = nullptr;
    // Local rotation set to the lean (roll) about local z; the crash handler reads it.
    engine::Transform* LeanTransform = nullptr;
    // Origin and axes of each wheel's ground ray; their right axes are the wheels' sideways.
    engine::Transform* FrontWheelParent = nullptr;
    engine::Transform* RearWheelParent = nullptr;
    // The visual wheels: suspension travel in their local position, and their spin.
    engine::Transform* FrontWheel = nullptr;
    engine::Transform* RearWheel = nullptr;
    // The handlebar; local yaw set by the controller.
    engine::Transform* BikeSteering = nullptr;
    // Parts of the model kept for other components; the controller does not use them.
    engine::Transform* BikeSteeringParent = nullptr;
    engine::Transform* SteeringMeshes = nullptr;
    engine::Transform* BikeModel = nullptr;
    engine::Transform* BodyMesh = nullptr;
    // The body and its capsule (read by the crash handler).
    engine::Rigidbody* BikeRb = nullptr;
    engine::CapsuleCollider* collider = nullptr;
    // Instantiated once at creation: the skidmark mesh object and the tyre smoke.
    std::shared_ptr<engine::Template> skidmarksTemplate;
    std::shared_ptr<engine::Template> tireSmokeTemplate;
    // Rider pose targets, camera rig and crash handler; the controller never calls them.
    // Not in the scene format yet.
    ::rivlo::BikerAnimationTargets* BikerAnimationTargets = nullptr;
    ::rivlo::CameraController* cameraController = nullptr;
    ::rivlo::RagdollActivator* ragdollActivator = nullptr;

    static void Reflect(engine::Reflector<BikeReferences>& r) {
        r.Field("Rotator", &BikeReferences::Rotator)
            .Field("WheelieTransform", &BikeReferences::WheelieTransform)
            .Field("LeanTransform", &BikeReferences::LeanTransform)
            .Field("FrontWheelParent", &BikeReferences::FrontWheelParent)
            .Field("RearWheelParent", &BikeReferences::RearWheelParent)
            .Field("FrontWheel", &BikeReferences::FrontWheel)
            .Field("RearWheel", &BikeReferences::RearWheel)
            .Field("BikeSteering", &BikeReferences::BikeSteering)
            .Field("BikeSteeringParent", &BikeReferences::BikeSteeringParent)
            .Field("SteeringMeshes", &BikeReferences::SteeringMeshes)
            .Field("BikeModel", &BikeReferences::BikeModel)
            .Field("BodyMesh", &BikeReferences::BodyMesh)
            .Field("BikeRb", &BikeReferences::BikeRb)
            .Field("collider", &BikeReferences::collider)
            .Field("skidmarksTemplate", &BikeReferences::skidmarksTemplate)
            .Field("tireSmokeTemplate", &BikeReferences::tireSmokeTemplate);
    }
};

}  // namespace rivlo
