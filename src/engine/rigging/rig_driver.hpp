#pragma once
// A component that moves a character's rig targets from game state every frame (an animation
// controller easing IK targets towards poses). Instead of a frame step it has Drive(), which
// the RigSystem calls in the pose-constraint phase, after every frame step and routine and
// right before the rigs are evaluated, in creation order. A driver whose references all lie
// in its own hierarchy runs in that hierarchy's batch, on a worker thread, beside the drivers
// of other characters: Drive() must then touch nothing outside the transforms and components
// of its own hierarchy.
#include <vector>

#include "engine/rigging/hierarchy_isolation.hpp"
#include "engine/scene/component.hpp"

namespace engine {

class RigDriver : public Component {
public:
    // Moves the targets. Called once per frame while the driver is live and started.
    virtual void Drive() = 0;
    // Adds every transform Drive() reads or writes, including those of the components it reads.
    virtual void CollectReferenced(std::vector<Transform*>& out) const = 0;

    // The topmost ancestor of this object when everything CollectReferenced() names lies in
    // its hierarchy; null otherwise.
    const Transform* IsolatedRoot();

    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Transform*> referencedScratch_;
    HierarchyIsolation isolation_;
};

}  // namespace engine
