// The bike's sound and tyre effects: the skidmark object and the tyre smoke spawned at
// creation, and the four frame steps that follow speed, gear, pedals and wheel slips.
#include <algorithm>
#include <cstddef>
#include <string>

#include "bike/bike_math.hpp"
#include "bike/rivlo_bike_controller.hpp"
#include "bike/skidmark_controller.hpp"
#include "engine/animation/particle_system.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/world.hpp"

namespace rivlo {

namespace {
// Below this speed a held throttle with the burnout or the hand brake revs the engine on the spot.
constexpr float kRevSpeed = 5;
// The rev limiter: within this much of the top pitch the pitch drops back by kLimiterDrop.
constexpr float kLimiterWindow = 0.05f;
constexpr float kLimiterDrop = 0.2f;
// The pitch follows its target three times faster than the rev climb.
constexpr float kPitchFollowRate = 3;
constexpr float kVolumeStep = 0.01f;  // per frame, whatever the frame time
constexpr float kPedalVolume = 1;
constexpr float kIdleVolume = 0.5f;
constexpr float kSmokeSlip = 0.5f;
constexpr float kAudibleSkidSlip = 0.1f;
}  // namespace

void RivloBikeController::SpawnSkidmarks() {
    if (!bikeReferences.skidmarksTemplate) {
        log().Warning("RivloBikeController on " + sceneObject().path() + ": no skidmark template assigned");
        return;
    }
    engine::SceneObject& marks = world().Instantiate(*bikeReferences.skidmarksTemplate);
    skidmarksLife_ = marks.handle();
    skidmarkController = marks.GetComponentInChildren<SkidmarkController>(true);
    ownSkidmarks_ = skidmarkController;
    if (skidmarkController == nullptr)
        log().Warning("RivloBikeController on " + sceneObject().path() + ": the skidmark template " +
                      bikeReferences.skidmarksTemplate->name() + " holds no SkidmarkController");
}

void RivloBikeController::SpawnTireSmoke() {
    if (!bikeReferences.tireSmokeTemplate) {
        log().Warning("RivloBikeController on " + sceneObject().path() + ": no tyre smoke template assigned");
        return;
    }
    if (bikeReferences.RearWheel == nullptr) return;
    engine::SceneObject& smoke = world().Instantiate(*bikeReferences.tireSmokeTemplate, *bikeReferences.RearWheel);
    smoke.transform().SetLocalPosition({0, bikeGeometry.RearWheelRadius, 0});
    tireSmoke_ps = smoke.GetComponentInChildren<engine::ParticleSystem>(true);
    if (tireSmoke_ps != nullptr)
        tireSmoke_ps->Stop();
    else
        log().Warning("RivloBikeController on " + sceneObject().path() + ": the tyre smoke template " +
                      bikeReferences.tireSmokeTemplate->name() + " holds no ParticleSystem");
}

void RivloBikeController::UpdateEngineSound() {
    engine::AudioSource* sound = bikeAudio.engineSound;
    if (sound == nullptr) return;
    const float speedNow = localBikeVelocity.Length();
    const float minPitch = bikeAudio.minPitch;
    const float maxPitch = bikeAudio.maxPitch;

    // Where the speed sits within the current gear; the top gear spans the whole speed range.
    const int gears = static_cast<int>(gearSpeeds.size());
    float t;
    if (gears == 0 || currentGear == gears) {
        t = clamp01(speedNow / bikeSettings.maxSpeed);
    } else {
        const int i = std::clamp(currentGear, 0, gears - 1);
        t = clamp01(speedNow / static_cast<float>(gearSpeeds[static_cast<std::size_t>(i)]));
    }

    if (bikeIsGrounded) {
        const float frame = time().deltaTime();
        float pitch = sound->pitch();
        const bool revving = bikeInput.Accelerate > 0 && speedNow < kRevSpeed && (isDoingBurnout || isApplyingHandBrake);
        if (revving) {
            pitch = stepToward(pitch, maxPitch, frame);
            if (pitch > maxPitch - kLimiterWindow) pitch -= kLimiterDrop;
        } else {
            pitch = stepToward(pitch, minPitch + (maxPitch - minPitch) * t, frame * kPitchFollowRate);
        }
        sound->SetPitch(pitch);
    }

    const bool pedal = bikeInput.Accelerate > 0 || bikeInput.Reverse > 0;
    sound->SetVolume(stepToward(sound->volume(), pedal ? kPedalVolume : kIdleVolume, kVolumeStep));
}

void RivloBikeController::UpdateSkidmarks() {
    if (skidmarkController == nullptr) return;
    if (frontWheelIsGrounded)
        skidmarkIndexFront = skidmarkController->AddSkidMark(frontWheelHit.point, groundNormal_front,
                                                             TotalSlip_frontWheel, skidmarkIndexFront);
    else
        skidmarkIndexFront = -1;
    if (rearWheelIsGrounded)
        skidmarkIndexRear = skidmarkController->AddSkidMark(rearWheelHit.point, groundNormal_rear,
                                                            TotalSlip_rearWheel, skidmarkIndexRear);
    else
        skidmarkIndexRear = -1;
}

void RivloBikeController::UpdateTireSmoke() {
    if (tireSmoke_ps == nullptr) return;
    // Stopping only ends the emission: the smoke already out lives out its time.
    if (TotalSlip_rearWheel > kSmokeSlip)
        tireSmoke_ps->Play();
    else
        tireSmoke_ps->Stop();
}

void RivloBikeController::UpdateSkidSound() {
    engine::AudioSource* skid = bikeAudio.SkidSound;
    if (skid == nullptr) return;
    const float m = std::max(TotalSlip_frontWheel, TotalSlip_rearWheel);
    skid->SetMute(m < kAudibleSkidSlip);
    skid->SetVolume(m);
}

}  // namespace rivlo
