/*
 * Keeps a pressed_ entry for each held pointer that hit an element, from the press until a release
 * or cancel removes it. Entries hold object handles that are resolved again on release, so a
 * target that is gone by then gets no event.
 */
#include "engine/ui/ui_pointer_router.hpp"

#include <algorithm>

#include "engine/input/input.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/ui_hit_test.hpp"

namespace engine {

SceneObject* UiPointerRouter::PointerDown(Vector2 screenPoint, int pointerId) {
    // A second press of a pointer that is still down releases the first one, without a click.
    Release(screenPoint, pointerId, false);
    SceneObject* target = UiElementAt(world(), screenPoint);
    // A press that hits nothing leaves no entry, so its later PointerUp queues nothing.
    if (!target) return nullptr;
    pressed_.push_back({pointerId, target->handle(), screenPoint});
    world().input().QueuePointer(PointerAction::Down, target->handle(), {screenPoint, pointerId});
    return target;
}

void UiPointerRouter::PointerUp(Vector2 screenPoint, int pointerId) {
    Release(screenPoint, pointerId, true);
}

void UiPointerRouter::Release(Vector2 screenPoint, int pointerId, bool mayClick) {
    auto it = std::find_if(pressed_.begin(), pressed_.end(),
                           [&](const Pressed& p) { return p.pointerId == pointerId; });
    if (it == pressed_.end()) return;
    // Copied first, because erase invalidates the iterator and the events below still need the
    // target.
    Pressed p = *it;
    pressed_.erase(it);
    SceneObject* target = p.target.Get();
    if (!target) return;
    const PointerEvent event{screenPoint, pointerId};
    world().input().QueuePointer(PointerAction::Up, p.target, event);
    // Pressed on A and released over B, A gets its Up but no Click.
    if (mayClick && UiElementAt(world(), screenPoint) == target)
        world().input().QueuePointer(PointerAction::Click, p.target, event);
}

void UiPointerRouter::CancelAll() {
    // The newest press is released first, and no Click is queued on this path.
    while (!pressed_.empty()) {
        Pressed p = pressed_.back();
        pressed_.pop_back();
        if (p.target.Get())
            world().input().QueuePointer(PointerAction::Up, p.target, {p.position, p.pointerId});
    }
}

}  // namespace engine
