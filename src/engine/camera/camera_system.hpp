#pragma once
// Knows every virtual camera and brain of the world and runs the brains once per frame, after
// the after-frame steps, in the order their objects were created.
#include <cstdint>
#include <vector>

#include "engine/scene/world_system.hpp"

namespace engine {

class VirtualCamera;
class CameraBrain;

class CameraSystem : public WorldSystem {
public:
    using WorldSystem::WorldSystem;

    void Register(VirtualCamera& camera);  // created
    void Forget(VirtualCamera& camera);    // destroyed
    void Enable(VirtualCamera& camera);
    void Disable(VirtualCamera& camera);
    void AddBrain(CameraBrain& brain);
    void RemoveBrain(CameraBrain& brain);

    // The enabled camera of highest priority, the most recently enabled on a tie; or null.
    VirtualCamera* HighestPriority() const;

    void OnCameraUpdate() override;
    void OnFrameEnd() override;

private:
    std::vector<VirtualCamera*> cameras_;  // created and not destroyed
    std::vector<VirtualCamera*> enabled_;
    std::vector<CameraBrain*> brains_;
    std::uint64_t enableCount_ = 0;
};

}  // namespace engine
