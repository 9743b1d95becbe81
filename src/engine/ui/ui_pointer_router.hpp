#pragma once
// Turns screen-space presses and releases (a window's touches and mouse, or an input script)
// into pointer events on UI objects. A press goes to the element under it; its release goes
// to the same element wherever it happens, followed by a click when it is released over that
// element again. The events are queued on the world's Input and delivered at the start of the
// next frame.
#include <vector>

#include "engine/core/vector.hpp"
#include "engine/scene/object_handle.hpp"
#include "engine/scene/world_system.hpp"

namespace engine {

class UiPointerRouter : public WorldSystem {
public:
    explicit UiPointerRouter(World& world) : WorldSystem(world) {}

    // Returns the object that got the press, or null.
    SceneObject* PointerDown(Vector2 screenPoint, int pointerId = 0);
    void PointerUp(Vector2 screenPoint, int pointerId = 0);
    // Releases every held pointer where it went down (a window losing focus).
    void CancelAll();

    void OnSceneUnload() override { pressed_.clear(); }

private:
    void Release(Vector2 screenPoint, int pointerId, bool mayClick);
    struct Pressed {
        int pointerId;
        ObjectHandle target;
        Vector2 position;
    };
    std::vector<Pressed> pressed_;
};

}  // namespace engine
