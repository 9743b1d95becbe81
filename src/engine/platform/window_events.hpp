#pragma once
// What a window reports, in the engine's own terms, and how it reaches a world: keys and mouse
// buttons and motion go to the world's Input; presses and releases of the left mouse button and
// of touches go to the UI through UiPointerRouter; losing focus releases everything; each is also
// written to a RideRecorder when one is given. The window back end only translates its events.
#include <string>
#include <vector>

#include "engine/core/vector.hpp"
#include "engine/input/key_code.hpp"

namespace engine {

class World;
class RideRecorder;

enum class WindowEventKind { Key, MouseButton, MouseMove, TouchDown, TouchUp, FocusLost };

struct WindowEvent {
    WindowEventKind kind = WindowEventKind::Key;
    KeyCode key = KeyCode::None;
    engine::MouseButton button = engine::MouseButton::Left;
    bool down = false;
    Vector2 position;  // screen pixels, origin bottom-left
    Vector2 delta;     // mouse motion, pixels, y up
    long long finger = 0;
};

class WindowEventDelivery {
public:
    // `frameTime` stamps the recorded events: the start time of the frame about to run.
    void Deliver(World& world, const WindowEvent& event, double frameTime, RideRecorder* recorder);
    // Pointers held down, for the UI (the mouse is pointer -1, touches their finger ids).
    int heldPointers() const { return static_cast<int>(held_.size()); }

private:
    struct Held {
        long long id;
        std::string path;  // the UI object that got the press
    };
    void Press(World& world, long long id, Vector2 p, double t, RideRecorder* recorder);
    void Release(World& world, long long id, Vector2 p, double t, RideRecorder* recorder);
    std::vector<Held> held_;
};

}  // namespace engine
