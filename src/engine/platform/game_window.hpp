#pragma once
// A desktop or phone window through SDL2 with an OpenGL ES 3.0 context for the SceneRenderer.
// Each frame PumpEvents translates what the player did and hands it to the world through
// WindowEventDelivery (keys and mouse to Input, presses and touches to the UI), and tells
// UiScreen the drawable size.
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/window_events.hpp"

namespace engine {

class World;
class RideRecorder;

struct WindowOptions {
    std::string title = "rivlo";
    int width = 1280;
    int height = 720;
    bool vsync = true;
};

class GameWindow {
public:
    // True when a display server is reachable (X11 or Wayland) and this build has SDL2 and
    // OpenGL ES; SDL's offscreen and dummy drivers do not count.
    static bool DisplayAvailable();
    // Null with the reason in `error` when no window or GLES 3 context can be had. The context
    // is current on the calling thread afterwards.
    static std::unique_ptr<GameWindow> Open(const WindowOptions& options, std::string& error);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Delivers the pending events to the world, stamping recorded ones with `frameTime` (the
    // start time of the frame about to run). False once the player closed the window.
    bool PumpEvents(World& world, double frameTime, RideRecorder* recorder = nullptr);
    // Shows the frame drawn since the last call.
    void Present();

    int drawableWidth() const { return drawableWidth_; }
    int drawableHeight() const { return drawableHeight_; }
    // The name of SDL's video driver ("x11", "wayland", ...).
    std::string driverName() const;

private:
    GameWindow() = default;
    struct Handles;
    void RefreshSize(World& world);
    std::unique_ptr<Handles> handles_;
    int drawableWidth_ = 0, drawableHeight_ = 0;
    WindowEventDelivery events_;
};

}  // namespace engine
