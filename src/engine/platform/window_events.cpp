/*
 * Routes each window event to the input queue, the UI's pointer router and, when given, the
 * recorder. A left mouse button acts both as a button and as a UI pointer; touches act as pointers
 * only. held_ remembers what each pointer pressed, so that its release is recorded against the
 * same object.
 */
#include "engine/platform/window_events.hpp"

#include "engine/input/input.hpp"
#include "engine/platform/ride_recorder.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/ui_pointer_router.hpp"

namespace engine {

namespace {
// The mouse's pointer id for the UI; touches use their finger ids, which are not negative.
constexpr long long kMousePointer = -1;
}  // namespace

void WindowEventDelivery::Press(World& world, long long id, Vector2 p, double t, RideRecorder* recorder) {
    SceneObject* target = world.system<UiPointerRouter>().PointerDown(p, static_cast<int>(id));
    // The path is copied at the press, because the object may be gone or renamed by the release.
    // Presses that hit nothing are kept with an empty path and not recorded.
    Held h{id, target ? target->path() : std::string()};
    if (recorder && !h.path.empty()) recorder->Pointer(t, true, h.path);
    held_.push_back(std::move(h));
}

void WindowEventDelivery::Release(World& world, long long id, Vector2 p, double t, RideRecorder* recorder) {
    // The router hears of the release even if the id is no longer in held_, as after a loss of
    // focus.
    world.system<UiPointerRouter>().PointerUp(p, static_cast<int>(id));
    for (std::size_t i = 0; i < held_.size(); ++i)
        if (held_[i].id == id) {
            if (recorder && !held_[i].path.empty()) recorder->Pointer(t, false, held_[i].path);
            held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
}

void WindowEventDelivery::Deliver(World& world, const WindowEvent& e, double t, RideRecorder* recorder) {
    Input& input = world.input();
    switch (e.kind) {
        case WindowEventKind::Key:
            if (e.key == KeyCode::None) return;
            input.QueueKey(e.key, e.down);
            if (recorder) recorder->Key(t, e.key, e.down);
            return;
        case WindowEventKind::MouseMove:
            input.QueueMouseMove(e.position, e.delta);
            if (recorder) recorder->MouseMove(t, e.position, e.delta);
            return;
        case WindowEventKind::MouseButton:
            input.QueueMouseButton(e.button, e.down);
            if (recorder) recorder->MouseButton(t, e.button, e.down);
            // Right and middle buttons stop here. A left press over an object gives two recorded
            // lines, one for the button and one for the pointer.
            if (e.button != engine::MouseButton::Left) return;
            if (e.down)
                Press(world, kMousePointer, e.position, t, recorder);
            else
                Release(world, kMousePointer, e.position, t, recorder);
            return;
        case WindowEventKind::TouchDown: Press(world, e.finger, e.position, t, recorder); return;
        case WindowEventKind::TouchUp: Release(world, e.finger, e.position, t, recorder); return;
        case WindowEventKind::FocusLost:
            input.ReleaseAll();
            world.system<UiPointerRouter>().CancelAll();
            // With the list empty, a release that arrives later writes no pointer line. The loss
            // of focus itself is not recorded.
            held_.clear();
            return;
    }
}

}  // namespace engine
