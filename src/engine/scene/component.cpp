/*
 * Forwards a component's requests to the world of its object. Everything here goes through
 * object_, which is still null in a constructor, so such calls belong in OnCreate or later.
 */
#include "engine/scene/component.hpp"

#include "engine/input/input.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"

namespace engine {

World& Component::world() const { return object_->world(); }
void Component::SetEnabled(bool enabled) { world().SetComponentEnabled(*this, enabled); }
RoutineHandle Component::StartRoutine(Routine routine) {
    // Routines run on active objects only; they would be stopped at once otherwise.
    if (!object_->activeInHierarchy()) return {};
    // Passing this as the owner is what lets StopAllRoutines find the routine again.
    return world().routines().Start(std::move(routine), this);
}
void Component::StopAllRoutines() { world().routines().StopOwner(this); }
RoutineFramePool& Component::routineFrames() const { return world().routines().framePool(); }
Log& Component::log() const { return world().log(); }
Time& Component::time() const { return world().time(); }
Input& Component::input() const { return world().input(); }
Random& Component::random() const { return world().random(); }

}  // namespace engine
