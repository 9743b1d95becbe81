/*
 * Registers drivers with the RigSystem while they are enabled, and finds the root they are
 * isolated under by collecting their references afresh at each query.
 */
#include "engine/rigging/rig_driver.hpp"

#include "engine/rigging/rig_system.hpp"
#include "engine/scene/world.hpp"

namespace engine {

const Transform* RigDriver::IsolatedRoot() {
    referencedScratch_.clear();
    CollectReferenced(referencedScratch_);
    return isolation_.RootOf(transform(), referencedScratch_, world().structureVersion());
}

void RigDriver::OnEnable() { world().system<RigSystem>().Add(*this); }

void RigDriver::OnDisable() {
    if (RigSystem* s = world().findSystem<RigSystem>()) s->Remove(*this);
}

}  // namespace engine
