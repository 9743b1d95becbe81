#pragma once
// The camera rig of one bike: a list of virtual cameras of which one is live, switched by a key
// or an on-screen hold button, and retargeted by the crash logic to the rider's ragdoll and
// back. The rig lives as a root object of its own from its creation on, named after its bike.
// With driveShakeAndFOVWithSpeed the rig's frame step also widens the view and shakes the live
// camera as the bike's speed rises.
#include <string>
#include <vector>

#include "engine/input/key_code.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {
class VirtualCamera;
class CameraNoise;
}  // namespace engine

namespace rivlo {

class RivloBikeController;
class UiButton_Rivlo;

class CameraController : public engine::Component {
public:
    static constexpr const char* kTypeName = "CameraController";
    static constexpr const char* kDescription = "A bike's camera rig: switches its virtual cameras and follows the ragdoll after a crash.";
    static constexpr const char* kNamePrefix = "CameraController_";
    static constexpr const char* kSwitchButtonTag = "swichcam";

    std::vector<engine::VirtualCamera*> cameras;
    RivloBikeController* bikeController = nullptr;
    float speedThresholdForShake = 50;
    float shakeAmplitude = 1.2f;
    float shakeFrequency = 2;
    engine::KeyCode switchCameraKey = engine::KeyCode::C;
    UiButton_Rivlo* switchCameraButton = nullptr;
    float minFOV = 60;
    float maxFOV = 80;
    float FOV_smoother = 5;
    // Each frame: UpdateShake and UpdateFOV with the bike's speed (the length of its velocity
    // in the rotator's frame, 0 while the bike is switched off or crashed).
    bool driveShakeAndFOVWithSpeed = true;

    // Run-time state, parallel to cameras once started.
    std::vector<engine::CameraNoise*> cameraNoise;
    int currentCameraIndex = 0;
    bool isShaking = false;
    std::vector<engine::Transform*> initialCameraFollowTargets;
    std::vector<engine::Transform*> initialCameraLookAtTargets;
    float smoothFOV = 60;

    // Every camera follows and looks at the given targets; the shake stops.
    void SetCameratarget(engine::Transform* followTarget, engine::Transform* lookAtTarget);
    // Every camera returns to the targets it had before its first frame; the shake stops.
    void resetCameratarget();
    void SwitchCamera();
    void StopShake();
    void UpdateShake(float bikeSpeed);
    void UpdateFOV(float bikeSpeed);

    // The name without its leading prefix, when it has one.
    static std::string RemovePrefix(const std::string& name, const std::string& prefix);
    // "CameraController_" and the bike's name without a leading "Rivlo".
    static std::string RigName(const std::string& bikeName);

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

    static void Reflect(engine::Reflector<CameraController>& r);

private:
    float BikeSpeed() const;
};

}  // namespace rivlo
