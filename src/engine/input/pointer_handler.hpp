#pragma once
// Components that react to the pointer (touch or mouse) on their scene object implement this.
// Pointer-up goes to the object that got the pointer-down, wherever the pointer is released.
#include "engine/core/vector.hpp"

namespace engine {

struct PointerEvent {
    Vector2 position;  // screen pixels, origin bottom-left; zero for scripted events
    int pointerId = 0;
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    // A press and release on the same object.
    virtual void OnPointerClick(const PointerEvent&) {}
};

}  // namespace engine
