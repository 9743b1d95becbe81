#pragma once
// A desktop or phone window through SDL2 with an OpenGL ES 3.0 context for the SceneRenderer.
// Each frame PumpEvents hands what the player did to the world: keys and mouse buttons and
// motion to its Input, presses and releases of the mouse's left button and of touches to the
// UI through UiPointerRouter, and the drawable size to UiScreen. Losing focus releases
// everything held.
#include <memory>
#include <string>
#include <vector>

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
    struct HeldPointer {
        long long id;
        std::string path;  // the UI object that got the press, for the recording
    };
    void RefreshSize(World& world);
    std::unique_ptr<Handles> handles_;
    int drawableWidth_ = 0, drawableHeight_ = 0;
    std::vector<HeldPointer> held_;
};

}  // namespace engine
