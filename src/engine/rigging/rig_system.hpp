#pragma once
// Evaluates every enabled RigBuilder once per frame in the pose-constraint phase, in the order
// the builders' objects were created, so that a rig that reads another rig's bones sees them
// already posed.
#include <vector>

#include "engine/scene/world_system.hpp"

namespace engine {

class RigBuilder;

class RigSystem : public WorldSystem {
public:
    using WorldSystem::WorldSystem;

    void Add(RigBuilder& builder);
    void Remove(RigBuilder& builder);
    const std::vector<RigBuilder*>& builders() const { return builders_; }

    void OnPoseConstraints() override;

private:
    std::vector<RigBuilder*> builders_;
};

}  // namespace engine
