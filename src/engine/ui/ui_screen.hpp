#pragma once
// The size of the screen the UI is drawn on (a window's drawable area, or the frame size of a
// headless run), set by the back end whenever it changes. Canvases that have no size of their
// own read it from here.
#include "engine/core/vector.hpp"
#include "engine/scene/world_system.hpp"

namespace engine {

class UiScreen : public WorldSystem {
public:
    explicit UiScreen(World& world) : WorldSystem(world) {}

    // Pixels; a zero size means "unknown", and canvases fall back to their reference resolution.
    Vector2 size;
};

}  // namespace engine
