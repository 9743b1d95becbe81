#pragma once
// Keys, mouse buttons, named axes and pointer events of one world. A window back end or an
// input script queues changes between frames; the world applies them at the start of a frame,
// so "pressed this frame" holds for exactly one frame.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/key_code.hpp"
#include "engine/input/pointer_handler.hpp"
#include "engine/scene/object_handle.hpp"

namespace engine {

enum class PointerAction { Down, Up, Click };

struct QueuedPointerEvent {
    PointerAction action;
    ObjectHandle target;
    PointerEvent event;
};

class Input {
public:
    Input();

    // Queries, valid during a frame.
    bool GetKey(KeyCode key) const;      // held
    bool GetKeyDown(KeyCode key) const;  // went down this frame
    bool GetKeyUp(KeyCode key) const;    // went up this frame
    bool GetMouseButton(MouseButton b) const;
    bool GetMouseButtonDown(MouseButton b) const;
    bool GetMouseButtonUp(MouseButton b) const;
    // "Mouse X", "Mouse Y": mouse movement of the frame; "Vertical", "Horizontal": -1..1 from
    // W/S and A/D (or the arrows) unless a script or back end sets them. Unknown names give 0.
    float GetAxis(std::string_view name) const;
    Vector2 mousePosition() const { return mousePosition_; }

    // Feeding, between frames.
    void QueueKey(KeyCode key, bool down);
    void QueueMouseButton(MouseButton b, bool down);
    void QueueMouseMove(Vector2 position, Vector2 delta);
    // Holds the axis at this value until set again; ClearAxis returns it to the keys.
    void SetAxis(std::string_view name, float value);
    void ClearAxis(std::string_view name);
    void QueuePointer(PointerAction action, ObjectHandle target, PointerEvent event = {});
    // Releases everything held (a window losing focus).
    void ReleaseAll();

    // Called by the world at the start of a frame.
    void BeginFrame();
    // The pointer events of this frame, in the order they were queued.
    const std::vector<QueuedPointerEvent>& framePointerEvents() const { return framePointer_; }

private:
    static constexpr int kKeys = static_cast<int>(KeyCode::Count);
    struct Change {
        int key;  // key index, or -1 - button for mouse buttons
        bool down;
    };
    struct Axis {
        std::string name;
        float value = 0;
        bool scripted = false;
    };
    float KeyAxis(KeyCode plus, KeyCode plusAlt, KeyCode minus, KeyCode minusAlt) const;
    Axis* FindAxis(std::string_view name);
    const Axis* FindAxis(std::string_view name) const;

    std::array<bool, kKeys> held_{};
    std::array<bool, kKeys> down_{};
    std::array<bool, kKeys> up_{};
    std::array<bool, 3> mouseHeld_{}, mouseDown_{}, mouseUp_{};
    std::vector<Change> queued_;
    std::vector<QueuedPointerEvent> queuedPointer_, framePointer_;
    std::vector<Axis> axes_;
    Vector2 mousePosition_, pendingMouseDelta_, frameMouseDelta_;
};

}  // namespace engine
