/*
 * Holds raw pointers to the world's virtual cameras and brains, picks the winning camera on
 * request and updates the brains in a fixed order. Cameras and brains must be taken out before
 * they die, through Forget and RemoveBrain.
 */
#include "engine/camera/camera_system.hpp"

#include <algorithm>

#include "engine/camera/camera_brain.hpp"
#include "engine/camera/virtual_camera.hpp"
#include "engine/scene/world.hpp"

namespace engine {

namespace {
template <typename T>
void Erase(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
}  // namespace

void CameraSystem::Register(VirtualCamera& camera) {
    if (std::find(cameras_.begin(), cameras_.end(), &camera) == cameras_.end()) cameras_.push_back(&camera);
}

void CameraSystem::Forget(VirtualCamera& camera) {
    Erase(cameras_, &camera);
    Erase(enabled_, &camera);
    // Brains keep their own pointers to the live and outgoing cameras, so those are cleared as
    // well.
    for (CameraBrain* b : brains_) b->ForgetCamera(camera);
}

void CameraSystem::Enable(VirtualCamera& camera) {
    // Enabling an already listed camera still renews its stamp, so it wins ties again.
    camera.enableStamp_ = ++enableCount_;
    if (std::find(enabled_.begin(), enabled_.end(), &camera) == enabled_.end()) enabled_.push_back(&camera);
}

void CameraSystem::Disable(VirtualCamera& camera) { Erase(enabled_, &camera); }

void CameraSystem::AddBrain(CameraBrain& brain) {
    if (std::find(brains_.begin(), brains_.end(), &brain) != brains_.end()) return;
    auto createdBefore = [](const CameraBrain* a, const CameraBrain* b) {
        return a->sceneObject().id() < b->sceneObject().id();
    };
    // The list stays sorted by object id, as the binary search requires: 5 goes between 3 and 7.
    brains_.insert(std::upper_bound(brains_.begin(), brains_.end(), &brain, createdBefore), &brain);
}

void CameraSystem::RemoveBrain(CameraBrain& brain) { Erase(brains_, &brain); }

VirtualCamera* CameraSystem::HighestPriority() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* c : enabled_) {
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->enableStamp() > best->enableStamp()))
            best = c;
    }
    return best;
}

void CameraSystem::OnCameraUpdate() {
    const float dt = world().time().deltaTime();
    for (CameraBrain* b : brains_) b->UpdateCamera(dt);
}

void CameraSystem::OnFrameEnd() {
    // Objects destroyed this frame are gone now: let every camera notice before their memory
    // can be reused.
    for (VirtualCamera* c : cameras_) {
        // Called for their effect, with results ignored, and over cameras_ so that disabled
        // cameras are covered too.
        c->Follow();
        c->LookAt();
    }
}

}  // namespace engine
