/*
 * Walks the frame's queued pointer events in order and passes each to the enabled PointerHandler
 * components on its target. Events whose target no longer resolves are skipped.
 */
#include "engine/input/pointer_delivery.hpp"

#include "engine/input/input.hpp"
#include "engine/scene/world.hpp"

namespace engine {

namespace {
// Whether the object is destroyed or inactive is tested once per event, before its handlers run,
// whereas each component's enabled state is tested just before its own call.
template <typename Fn>
void ForEachHandler(SceneObject& object, Fn&& fn) {
    if (object.destroyed() || !object.activeInHierarchy()) return;
    const auto& components = object.components();
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component& c = *components[i];
        if (!c.isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<PointerHandler*>(&c)) fn(*h);
    }
}
}  // namespace

void DeliverPointerEvents(World& world) {
    for (const QueuedPointerEvent& e : world.input().framePointerEvents()) {
        SceneObject* target = e.target.Get();
        if (!target) continue;
        ForEachHandler(*target, [&](PointerHandler& h) {
            switch (e.action) {
            case PointerAction::Down: h.OnPointerDown(e.event); break;
            case PointerAction::Up: h.OnPointerUp(e.event); break;
            case PointerAction::Click: h.OnPointerClick(e.event); break;
            }
        });
    }
}

}  // namespace engine
