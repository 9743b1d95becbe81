/*
 * Opens an SDL2 window with an OpenGL ES context and turns SDL's events into the engine's own.
 * Open loads SDL, starts video, then creates window and context; the destructor undoes these in
 * reverse, also for a window that was only half built. Each PumpEvents call refreshes the drawable
 * size, converts positions to drawable pixels with y up, and passes the events on to
 * WindowEventDelivery. Without SDL2 or OpenGL ES, stubs at the end take the place of all this and
 * Open reports why.
 */
#include "engine/platform/game_window.hpp"

#if RIVLO_HAVE_SDL2 && RIVLO_HAVE_GLES


#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/input/input.hpp"
#include "engine/platform/ride_recorder.hpp"
#include "engine/platform/sdl_library.hpp"
#include "engine/platform/window_events.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/ui_pointer_router.hpp"
#include "engine/ui/ui_screen.hpp"

namespace engine {

struct GameWindow::Handles {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

namespace {

// SDL's functions, from the library the entry points below load before anything else.
const sdl::Library& Sdl() {
    // Load hands back the same library on each call, so this is a cheap lookup. The dereference
    // relies on a load that succeeded: DisplayAvailable and Open both return early when it fails,
    // and the members run only on a window Open made.
    std::string unused;
    return *sdl::Load(unused);
}


// Physical key positions, so that W A S D sit where they do on any keyboard layout.
KeyCode KeyFromScancode(SDL_Scancode s) {
    // The range cases add an offset, so they need both enums to run in the same order without
    // gaps: D lies 3 after A in SDL and must lie 3 after KeyCode::A.
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (s - SDL_SCANCODE_KP_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (s - SDL_SCANCODE_F1));
    // SDL numbers 0 after 9 in both the digit row and the keypad, so the zeros cannot share the
    // offsets from 1 above.
    switch (s) {
        case SDL_SCANCODE_0: return KeyCode::Alpha0;
        case SDL_SCANCODE_KP_0: return KeyCode::Keypad0;
        case SDL_SCANCODE_SPACE: return KeyCode::Space;
        case SDL_SCANCODE_RETURN: return KeyCode::Return;
        case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
        case SDL_SCANCODE_TAB: return KeyCode::Tab;
        case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
        case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
        case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
        case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
        case SDL_SCANCODE_UP: return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
        // Deliver drops None, so unmapped keys reach neither the input nor a recording.
        default: return KeyCode::None;
    }
}

// `out` is written only when the result is true; further buttons, such as side buttons, have no
// counterpart and are skipped by the caller.
bool ButtonOf(Uint8 sdlButton, MouseButton& out) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: out = MouseButton::Left; return true;
        case SDL_BUTTON_RIGHT: out = MouseButton::Right; return true;
        case SDL_BUTTON_MIDDLE: out = MouseButton::Middle; return true;
        default: return false;
    }
}

// A null name means that SDL has no video driver running, which counts as no display.
bool RealDriver(const char* name) {
    return name && std::strcmp(name, "offscreen") != 0 && std::strcmp(name, "dummy") != 0 &&
           std::strcmp(name, "evdev") != 0;
}

}  // namespace

bool GameWindow::DisplayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Checked before SDL is touched, so a headless machine answers without loading the library. A
    // variable set to an empty string counts as unset.
    if ((!x || !*x) && (!wayland || !*wayland)) return false;
    std::string unused;
    if (!sdl::Load(unused)) return false;
    if (Sdl().InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // Read before the subsystem is released, since the driver's name is only there while video
    // runs.
    const bool real = RealDriver(Sdl().GetCurrentVideoDriver());
    // Balances the start above. SDL counts the starts of a subsystem, so a window already open
    // keeps its video.
    Sdl().QuitSubSystem(SDL_INIT_VIDEO);
    return real;
}

std::unique_ptr<GameWindow> GameWindow::Open(const WindowOptions& o, std::string& error) {
    if (!sdl::Load(error)) return nullptr;
    // GLES through EGL on X11 too, the same path as on a phone.
    Sdl().SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    Sdl().SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // Touches reach the UI as touches; no made-up mouse events beside them.
    Sdl().SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    Sdl().SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (Sdl().InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL cannot start its video: ") + Sdl().GetError();
        return nullptr;
    }
    // Attributes apply to windows and contexts created afterwards, so they must precede
    // CreateWindow.
    Sdl().GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    Sdl().GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    Sdl().GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    Sdl().GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Sdl().GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    std::unique_ptr<GameWindow> w(new GameWindow());
    // Once handles_ is set, an early return lets the destructor clean up: it stops video and
    // releases whichever of context and window exist. The error text is taken before that, while
    // SDL's message still belongs to the failure.
    w->handles_ = std::make_unique<Handles>();
    w->handles_->window = Sdl().CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                           o.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->handles_->window) {
        error = std::string("SDL cannot open a window: ") + Sdl().GetError();
        return nullptr;
    }
    w->handles_->context = Sdl().GL_CreateContext(w->handles_->window);
    if (!w->handles_->context) {
        error = std::string("SDL cannot create an OpenGL ES 3.0 context: ") + Sdl().GetError();
        return nullptr;
    }
    Sdl().GL_MakeCurrent(w->handles_->window, w->handles_->context);
    // The swap interval belongs to the current context, hence after GL_MakeCurrent.
    Sdl().GL_SetSwapInterval(o.vsync ? 1 : 0);
    // Gives the size getters real values before the first PumpEvents; UiScreen learns the size
    // only there, as no world is at hand here.
    Sdl().GL_GetDrawableSize(w->handles_->window, &w->drawableWidth_, &w->drawableHeight_);
    return w;
}

GameWindow::~GameWindow() {
    if (!handles_) return;
    // The context goes before its window, and both before the video subsystem they depend on.
    if (handles_->context) Sdl().GL_DeleteContext(handles_->context);
    if (handles_->window) Sdl().DestroyWindow(handles_->window);
    Sdl().QuitSubSystem(SDL_INIT_VIDEO);
}

std::string GameWindow::driverName() const {
    const char* d = Sdl().GetCurrentVideoDriver();
    // A std::string must not be built from a null pointer, so no driver gives an empty name.
    return d ? d : "";
}

void GameWindow::RefreshSize(World& world) {
    Sdl().GL_GetDrawableSize(handles_->window, &drawableWidth_, &drawableHeight_);
    world.system<UiScreen>().size = {static_cast<float>(drawableWidth_), static_cast<float>(drawableHeight_)};
}

bool GameWindow::PumpEvents(World& world, double t, RideRecorder* recorder) {
    int windowW = 1, windowH = 1;
    Sdl().GetWindowSize(handles_->window, &windowW, &windowH);
    // Done on each call, even without a resize event, so the positions below and UiScreen start
    // from the current size.
    RefreshSize(world);
    // Window points to drawable pixels, y up from the bottom as the UI counts.
    const float sx = static_cast<float>(drawableWidth_) / static_cast<float>(std::max(windowW, 1));
    const float sy = static_cast<float>(drawableHeight_) / static_cast<float>(std::max(windowH, 1));
    // With a 1280x720 window on a 2560x1440 drawable both scales are 2, and the window point (100,
    // 50) becomes (200, 1340). The max above keeps a window of zero size from dividing by zero.
    const auto toScreen = [&](float x, float y) {
        return Vector2{x * sx, static_cast<float>(drawableHeight_) - y * sy};
    };
    bool open = true;
    SDL_Event e;
    // In the switch, `break` leads on to Deliver while `continue` drops the event and fetches the
    // next.
    while (Sdl().PollEvent(&e)) {
        WindowEvent w;
        switch (e.type) {
            // Closing does not end the loop: events queued behind it are still delivered, and the
            // caller gets false afterwards.
            case SDL_QUIT: open = false; continue;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) RefreshSize(world);
                // A size change is finished with RefreshSize; only the loss of focus goes on to
                // Deliver, which lets go of everything held.
                if (e.window.event != SDL_WINDOWEVENT_FOCUS_LOST) continue;
                w.kind = WindowEventKind::FocusLost;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Auto-repeat is dropped, so a held key gives a single press.
                if (e.key.repeat) continue;
                w.kind = WindowEventKind::Key;
                w.key = KeyFromScancode(e.key.keysym.scancode);
                w.down = e.type == SDL_KEYDOWN;
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) continue;
                w.kind = WindowEventKind::MouseMove;
                w.position = toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                // A delta is scaled and flipped but not offset: 3 points down at scale 2 becomes
                // -6.
                w.delta = {static_cast<float>(e.motion.xrel) * sx, -static_cast<float>(e.motion.yrel) * sy};
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // ButtonOf also fills w.button, which the event needs below.
                if (e.button.which == SDL_TOUCH_MOUSEID || !ButtonOf(e.button.button, w.button)) continue;
                w.kind = WindowEventKind::MouseButton;
                w.down = e.type == SDL_MOUSEBUTTONDOWN;
                w.position = toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
                w.kind = e.type == SDL_FINGERDOWN ? WindowEventKind::TouchDown : WindowEventKind::TouchUp;
                // SDL gives finger positions as fractions of the window, so they take the drawable
                // size directly: y = 0.25 on a height of 1440 gives 1080.
                w.position = {e.tfinger.x * static_cast<float>(drawableWidth_),
                              (1 - e.tfinger.y) * static_cast<float>(drawableHeight_)};
                // Keeping the low 31 bits makes the id non-negative, so it cannot equal the
                // mouse's -1, and lets it fit the int the pointer router takes. An SDL id of -1
                // becomes 2147483647.
                w.finger = static_cast<long long>(e.tfinger.fingerId & 0x7fffffff);
                break;
            default: continue;
        }
        events_.Deliver(world, w, t, recorder);
    }
    return open;
}

void GameWindow::Present() { Sdl().GL_SwapWindow(handles_->window); }

}  // namespace engine

#else  // without SDL2 or OpenGL ES: no window, the game runs headless

namespace engine {

// Empty, but it must be defined: the unique_ptr in GameWindow needs a complete type where the
// destructor is defined.
struct GameWindow::Handles {};

bool GameWindow::DisplayAvailable() { return false; }

std::unique_ptr<GameWindow> GameWindow::Open(const WindowOptions&, std::string& error) {
    error = "this build has no window back end (SDL2 or OpenGL ES missing at configure time)";
    return nullptr;
}

GameWindow::~GameWindow() = default;
// False reads as a closed window, so a loop driven by it ends. Open never yields a window in this
// build.
bool GameWindow::PumpEvents(World&, double, RideRecorder*) { return false; }
void GameWindow::Present() {}
std::string GameWindow::driverName() const { return {}; }
void GameWindow::RefreshSize(World&) {}

}  // namespace engine

#endif
