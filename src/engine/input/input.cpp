/*
 * Gathers input changes between frames and turns them into per-frame state. Key, button and
 * pointer changes wait in queues and mouse deltas add up; BeginFrame replays the key and button
 * changes, in order, into the held, down and up arrays that the queries read. Axis values and the
 * mouse position skip this step and change at once. BeginFrame therefore has to run once per
 * frame, after the feeding and before the queries.
 */
#include "engine/input/input.hpp"

namespace engine {

Input::Input() {
    axes_ = {{"Mouse X"}, {"Mouse Y"}, {"Vertical"}, {"Horizontal"}};
    queued_.reserve(64);
    queuedPointer_.reserve(16);
    framePointer_.reserve(16);
}

bool Input::GetKey(KeyCode key) const {
    int k = static_cast<int>(key);
    return k > 0 && k < kKeys && held_[k];
}
bool Input::GetKeyDown(KeyCode key) const {
    int k = static_cast<int>(key);
    return k > 0 && k < kKeys && down_[k];
}
bool Input::GetKeyUp(KeyCode key) const {
    int k = static_cast<int>(key);
    return k > 0 && k < kKeys && up_[k];
}
bool Input::GetMouseButton(MouseButton b) const { return mouseHeld_[static_cast<int>(b)]; }
bool Input::GetMouseButtonDown(MouseButton b) const { return mouseDown_[static_cast<int>(b)]; }
bool Input::GetMouseButtonUp(MouseButton b) const { return mouseUp_[static_cast<int>(b)]; }

Input::Axis* Input::FindAxis(std::string_view name) {
    for (auto& a : axes_)
        if (a.name == name) return &a;
    return nullptr;
}
const Input::Axis* Input::FindAxis(std::string_view name) const {
    for (auto& a : axes_)
        if (a.name == name) return &a;
    return nullptr;
}

// Opposite keys cancel to 0, and holding a key together with its alternative still counts as 1.
float Input::KeyAxis(KeyCode plus, KeyCode plusAlt, KeyCode minus, KeyCode minusAlt) const {
    float v = 0;
    if (GetKey(plus) || GetKey(plusAlt)) v += 1;
    if (GetKey(minus) || GetKey(minusAlt)) v -= 1;
    return v;
}

float Input::GetAxis(std::string_view name) const {
    const Axis* a = FindAxis(name);
    if (!a) return 0;
    // A scripted value wins over mouse and keys until ClearAxis.
    if (a->scripted) return a->value;
    if (name == "Mouse X") return frameMouseDelta_.x;
    if (name == "Mouse Y") return frameMouseDelta_.y;
    if (name == "Vertical") return KeyAxis(KeyCode::W, KeyCode::UpArrow, KeyCode::S, KeyCode::DownArrow);
    if (name == "Horizontal") return KeyAxis(KeyCode::D, KeyCode::RightArrow, KeyCode::A, KeyCode::LeftArrow);
    // Reached by axes that SetAxis added, once cleared: they have no keys and keep their last
    // value.
    return a->value;
}

void Input::QueueKey(KeyCode key, bool down) {
    int k = static_cast<int>(key);
    if (k > 0 && k < kKeys) queued_.push_back({k, down});
}

// Buttons share the queue with keys as negative numbers: button 2 is stored as -3, and BeginFrame
// gets back -1 - (-3) = 2.
void Input::QueueMouseButton(MouseButton b, bool down) { queued_.push_back({-1 - static_cast<int>(b), down}); }

void Input::QueueMouseMove(Vector2 position, Vector2 delta) {
    mousePosition_ = position;
    pendingMouseDelta_ = pendingMouseDelta_ + delta;
}

void Input::SetAxis(std::string_view name, float value) {
    Axis* a = FindAxis(name);
    if (!a) {
        axes_.push_back({std::string(name)});
        // Taken after the push_back, which may move the elements.
        a = &axes_.back();
    }
    a->value = value;
    a->scripted = true;
}

void Input::ClearAxis(std::string_view name) {
    if (Axis* a = FindAxis(name)) a->scripted = false;
}

void Input::QueuePointer(PointerAction action, ObjectHandle target, PointerEvent event) {
    queuedPointer_.push_back({action, std::move(target), event});
}

// Queues releases instead of clearing held_, so the next BeginFrame still reports them as ups.
void Input::ReleaseAll() {
    for (int k = 1; k < kKeys; ++k)
        if (held_[k]) queued_.push_back({k, false});
    for (int b = 0; b < 3; ++b)
        if (mouseHeld_[b]) queued_.push_back({-1 - b, false});
}

void Input::BeginFrame() {
    down_.fill(false);
    up_.fill(false);
    mouseDown_.fill(false);
    mouseUp_.fill(false);
    for (const Change& c : queued_) {
        bool* held;
        bool* down;
        bool* up;
        if (c.key >= 0) {
            held = &held_[c.key];
            down = &down_[c.key];
            up = &up_[c.key];
        } else {
            int b = -1 - c.key;
            held = &mouseHeld_[b];
            down = &mouseDown_[b];
            up = &mouseUp_[b];
        }
        // Edges compare with the held state, so a repeated down is no new press. A down and an up
        // queued together on a free key set both flags and leave it not held.
        if (c.down && !*held) *down = true;
        if (!c.down && *held) *up = true;
        *held = c.down;
    }
    queued_.clear();
    frameMouseDelta_ = pendingMouseDelta_;
    pendingMouseDelta_ = {};
    // The swap lets the clear below drop last frame's events while both buffers keep their memory.
    framePointer_.swap(queuedPointer_);
    queuedPointer_.clear();
}

}  // namespace engine
