/*
 * Chooses the live virtual camera each frame, mixes its view with the outgoing one during a blend,
 * and writes the result to the transform and the Camera beside it. CameraSystem calls UpdateCamera
 * between OnEnable and OnDisable, and ForgetCamera when a camera goes away, since the pointers
 * held here are raw.
 */
#include "engine/camera/camera_brain.hpp"

#include "engine/camera/camera.hpp"
#include "engine/camera/camera_system.hpp"
#include "engine/camera/virtual_camera.hpp"
#include "engine/core/mathf.hpp"
#include "engine/scene/world.hpp"

namespace engine {

std::span<const EnumEntry> EnumEntries(CameraBlendStyle*) {
    static const EnumEntry entries[] = {{0, "Cut"}, {1, "EaseInOut"}, {2, "Linear"}};
    return entries;
}

void CameraBrain::OnEnable() { world().system<CameraSystem>().AddBrain(*this); }

void CameraBrain::OnDisable() {
    if (CameraSystem* s = world().findSystem<CameraSystem>()) s->RemoveBrain(*this);
}

void CameraBrain::ForgetCamera(const VirtualCamera& camera) {
    if (blendFrom_ == &camera) blendFrom_ = nullptr;
    // With live_ null the next update sees a switch, so it can blend to the successor from
    // output_.
    if (live_ == &camera) live_ = nullptr;
}

void CameraBrain::UpdateCamera(float dt) {
    VirtualCamera* best = world().system<CameraSystem>().HighestPriority();
    if (best != live_) {
        // Without an earlier output there is no view to blend from, so the first camera cuts in.
        if (best && hasOutput_ && blendStyle != CameraBlendStyle::Cut && blendTime > 0) {
            // From the view as it is: the outgoing camera keeps running, unless this switch
            // interrupts a blend, which then goes on from the blended view, frozen.
            blendFrom_ = blending_ ? nullptr : live_;
            from_ = output_;
            blending_ = true;
            blendElapsed_ = 0;
        } else {
            blending_ = false;
            blendFrom_ = nullptr;
        }
        live_ = best;
    }
    if (!live_) return;

    live_->UpdateState(dt);
    CameraState view = live_->state();
    if (blending_) {
        // Refreshes from_ while the outgoing camera exists; otherwise from_ keeps its last value.
        if (blendFrom_ && blendFrom_ != live_) {
            blendFrom_->UpdateState(dt);
            from_ = blendFrom_->state();
        }
        blendElapsed_ += dt;
        float t = blendElapsed_ / blendTime;
        if (t >= 1) {
            blending_ = false;
            blendFrom_ = nullptr;
        } else {
            // Smoothstep: 0.2 s into a 0.8 s blend, t = 0.25 becomes 0.15625.
            if (blendStyle == CameraBlendStyle::EaseInOut) t = t * t * (3 - 2 * t);
            view = Blend(from_, view, t);
        }
    }
    output_ = view;
    hasOutput_ = true;

    transform().SetPositionAndRotation(view.position, view.rotation);
    if (Camera* camera = GetComponent<Camera>()) {
        camera->fieldOfView = view.fieldOfView;
        camera->nearClipPlane = view.nearClipPlane;
        camera->farClipPlane = view.farClipPlane;
    }
}

}  // namespace engine
