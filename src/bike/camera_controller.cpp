/*
 * Manages a bike's set of virtual cameras: which one is active, what they follow, and how speed
 * drives shake and field of view. OnCreate detaches the rig and links it to its bike, OnStart
 * records each camera's noise and original targets, and OnFrame handles switching before applying
 * the speed effects. The recorded lists share their indices with cameras, so null slots are kept.
 * Other code can redirect the cameras to new targets and later restore the recorded ones.
 */
#include "bike/camera_controller.hpp"

#include <algorithm>

#include "bike/rivlo_bike_controller.hpp"
#include "bike/ui_button_rivlo.hpp"
#include "engine/camera/camera_noise.hpp"
#include "engine/camera/virtual_camera.hpp"
#include "engine/core/mathf.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "engine/scene/world.hpp"

namespace rivlo {

namespace mathf = engine::mathf;

// Removes the prefix once and only at the start, with matching case. A name shorter than the
// prefix does not match and comes back whole, as does any name with an empty prefix.
std::string CameraController::RemovePrefix(const std::string& name, const std::string& prefix) {
    if (name.compare(0, prefix.size(), prefix) == 0) return name.substr(prefix.size());
    return name;
}

// A bike called RivloRoad gives kNamePrefix followed by Road; a name without that start is
// appended unchanged.
std::string CameraController::RigName(const std::string& bikeName) {
    return kNamePrefix + RemovePrefix(bikeName, "Rivlo");
}

void CameraController::OnCreate() {
    // From now on the rig is switched on and off apart from its bike.
    transform().SetParent(nullptr, true);
    smoothFOV = minFOV;
    if (bikeController) {
        sceneObject().SetName(RigName(bikeController->sceneObject().name()));
        // Scenes may leave the bike's back reference to its rig unset; the rig knows its bike.
        if (bikeController->bikeReferences.cameraController == nullptr)
            bikeController->bikeReferences.cameraController = this;
    }
}

void CameraController::OnStart() {
    const std::size_t n = cameras.size();
    cameraNoise.assign(n, nullptr);
    initialCameraFollowTargets.assign(n, nullptr);
    initialCameraLookAtTargets.assign(n, nullptr);
    for (std::size_t j = 0; j < n; ++j) {
        engine::VirtualCamera* camera = cameras[j];
        if (camera == nullptr) continue;
        // Only the current camera stays on. An index outside the list leaves them all off until
        // SwitchCamera brings it back into range.
        camera->sceneObject().SetActive(static_cast<int>(j) == currentCameraIndex);
        cameraNoise[j] = camera->noise();
        initialCameraFollowTargets[j] = camera->Follow();
        initialCameraLookAtTargets[j] = camera->LookAt();
    }
    // A tagged object takes precedence over the button set in the scene; without one the field
    // keeps its value.
    if (engine::SceneObject* tagged = world().FindWithTag(kSwitchButtonTag))
        switchCameraButton = tagged->GetComponent<UiButton_Rivlo>();
}

void CameraController::OnFrame() {
    // Switching comes first because it zeroes all shake; the new camera then gets its shake and
    // field of view within the same frame.
    if (input().GetKeyDown(switchCameraKey) || (switchCameraButton && switchCameraButton->isPressed)) SwitchCamera();
    if (driveShakeAndFOVWithSpeed) {
        const float speed = BikeSpeed();
        UpdateShake(speed);
        UpdateFOV(speed);
    }
}

// An inactive bike counts as standing still, so a velocity left over in it has no effect. The
// length has no sign, so reversing counts like riding forwards.
float CameraController::BikeSpeed() const {
    if (bikeController == nullptr || !bikeController->sceneObject().activeInHierarchy()) return 0;
    return bikeController->localBikeVelocity.Length();
}

void CameraController::SetCameratarget(engine::Transform* followTarget, engine::Transform* lookAtTarget) {
    // Inactive cameras are redirected too, so a later switch keeps the new target.
    for (engine::VirtualCamera* camera : cameras) {
        if (camera == nullptr) continue;
        camera->SetLookAt(lookAtTarget);
        camera->SetFollow(followTarget);
    }
    StopShake();
}

void CameraController::resetCameratarget() {
    // Before the first frame there is nothing stored to return to.
    const std::size_t n = std::min(cameras.size(), initialCameraFollowTargets.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (cameras[i] == nullptr) continue;
        cameras[i]->SetFollow(initialCameraFollowTargets[i]);
        cameras[i]->SetLookAt(initialCameraLookAtTargets[i]);
    }
    StopShake();
}

void CameraController::SwitchCamera() {
    if (cameras.empty()) return;
    const int count = static_cast<int>(cameras.size());
    // A stale index restarts at 0 before the step: with 3 cameras, index 7 becomes 0 and the
    // switch ends on camera 1.
    if (currentCameraIndex < 0 || currentCameraIndex >= count) currentCameraIndex = 0;
    if (engine::VirtualCamera* old = cameras[currentCameraIndex]) old->sceneObject().SetActive(false);
    currentCameraIndex = (currentCameraIndex + 1) % count;
    if (engine::VirtualCamera* now = cameras[currentCameraIndex]) now->sceneObject().SetActive(true);
    StopShake();
}

void CameraController::StopShake() {
    isShaking = false;
    // UpdateShake writes only to the current camera, so all of them are cleared here; otherwise a
    // camera switched away from would keep its last gains.
    for (engine::CameraNoise* noise : cameraNoise) {
        if (noise == nullptr) continue;
        noise->amplitudeGain = 0;
        noise->frequencyGain = 0;
    }
}

void CameraController::UpdateShake(float bikeSpeed) {
    isShaking = true;
    if (currentCameraIndex < 0 || currentCameraIndex >= static_cast<int>(cameraNoise.size())) return;
    engine::CameraNoise* noise = cameraNoise[currentCameraIndex];
    if (noise == nullptr) return;
    const float maxSpeed = bikeController ? bikeController->bikeSettings.maxSpeed : 0.0f;
    const float range = maxSpeed - speedThresholdForShake;
    // Shake rises linearly from the threshold to top speed: with a threshold of 10 and a maximum
    // of 30, a speed of 20 gives 0.5. An empty range gives 0 instead of a division by zero.
    const float t = range != 0 ? mathf::Clamp01((bikeSpeed - speedThresholdForShake) / range) : 0.0f;
    noise->amplitudeGain = shakeAmplitude * t;
    noise->frequencyGain = shakeFrequency * t;
}

void CameraController::UpdateFOV(float bikeSpeed) {
    const float maxSpeed = bikeController ? bikeController->bikeSettings.maxSpeed : 0.0f;
    const float u = maxSpeed != 0 ? mathf::Clamp01(bikeSpeed / maxSpeed) : 0.0f;
    const float target = minFOV + u * (maxFOV - minFOV);
    // One smoothed value serves all cameras and advances even when the current slot is empty, so a
    // switch causes no jump. With limits of 60 and 80, half of top speed aims for 70.
    smoothFOV += (target - smoothFOV) * mathf::Clamp01(time().deltaTime() * FOV_smoother);
    if (currentCameraIndex < 0 || currentCameraIndex >= static_cast<int>(cameras.size())) return;
    if (engine::VirtualCamera* camera = cameras[currentCameraIndex]) camera->lens.fieldOfView = smoothFOV;
}

void CameraController::Reflect(engine::Reflector<CameraController>& r) {
    using T = CameraController;
    r.Field("cameras", &T::cameras)
        .Field("bikeController", &T::bikeController)
        .Field("speedThresholdForShake", &T::speedThresholdForShake)
        .Field("shakeAmplitude", &T::shakeAmplitude)
        .Field("shakeFrequency", &T::shakeFrequency)
        .Field("switchCameraKey", &T::switchCameraKey)
        .Field("switchCameraButton", &T::switchCameraButton)
        .Field("minFOV", &T::minFOV)
        .Field("maxFOV", &T::maxFOV)
        .Field("FOV_smoother", &T::FOV_smoother)
        .Field("driveShakeAndFOVWithSpeed", &T::driveShakeAndFOVWithSpeed)
        .State("currentCameraIndex", &T::currentCameraIndex)
        .State("isShaking", &T::isShaking)
        .State("smoothFOV", &T::smoothFOV)
        .Operation("SwitchCamera", &T::SwitchCamera)
        .Operation("resetCameratarget", &T::resetCameratarget)
        .Operation("StopShake", &T::StopShake);
}

}  // namespace rivlo
