#include "engine/rigging/rig_system.hpp"

#include <algorithm>

#include "engine/rigging/rig.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

namespace {
bool CreatedBefore(const RigBuilder* a, const RigBuilder* b) { return a->sceneObject().id() < b->sceneObject().id(); }
}  // namespace

void RigSystem::Add(RigBuilder& builder) {
    if (std::find(builders_.begin(), builders_.end(), &builder) != builders_.end()) return;
    builders_.insert(std::upper_bound(builders_.begin(), builders_.end(), &builder, CreatedBefore), &builder);
}

void RigSystem::Remove(RigBuilder& builder) {
    builders_.erase(std::remove(builders_.begin(), builders_.end(), &builder), builders_.end());
}

void RigSystem::OnPoseConstraints() {
    // A rig's evaluation never enables or disables builders, so the list is stable here.
    for (RigBuilder* b : builders_) b->Evaluate();
}

}  // namespace engine
