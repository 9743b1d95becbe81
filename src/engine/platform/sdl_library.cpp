/*
 * Loads SDL2 with dlopen and fills a table of function pointers, so callers need no link-time
 * dependency on it. Load runs Open once and keeps the outcome, good or bad, for the rest of the
 * process. The table is handed out only if every function was found.
 */
#include "engine/platform/sdl_library.hpp"

#if RIVLO_HAVE_SDL2
#include <dlfcn.h>

namespace engine::sdl {

namespace {

struct Loaded {
    Library library{};
    std::string error;
    bool ok = false;
};

// Keeps the first error only, so the message names the first function missing. Fn comes from the
// table's field, which gives the untyped symbol its signature.
template <typename Fn>
bool Bind(void* handle, const char* name, Fn& fn, std::string& error) {
    fn = reinterpret_cast<Fn>(dlsym(handle, name));
    if (fn == nullptr && error.empty()) error = std::string("the SDL2 library has no ") + name;
    return fn != nullptr;
}

Loaded Open() {
    Loaded l;
    // The library stays loaded for the life of the process: SDL's threads and atexit handlers
    // may outlive any one window or sound device.
    void* h = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
        // dlerror clears its message when read, so it is called once and the result kept.
        const char* why = dlerror();
        l.error = std::string("cannot load the SDL2 library: ") + (why ? why : "unknown error");
        return l;
    }
    Library& s = l.library;
    std::string& e = l.error;
    // `&=` does not short-circuit: the remaining names are looked up even after one is missing.
    bool ok = true;
    ok &= Bind(h, "SDL_InitSubSystem", s.InitSubSystem, e);
    ok &= Bind(h, "SDL_QuitSubSystem", s.QuitSubSystem, e);
    ok &= Bind(h, "SDL_GetError", s.GetError, e);
    ok &= Bind(h, "SDL_SetHint", s.SetHint, e);
    ok &= Bind(h, "SDL_GetCurrentVideoDriver", s.GetCurrentVideoDriver, e);
    ok &= Bind(h, "SDL_CreateWindow", s.CreateWindow, e);
    ok &= Bind(h, "SDL_DestroyWindow", s.DestroyWindow, e);
    ok &= Bind(h, "SDL_GetWindowSize", s.GetWindowSize, e);
    ok &= Bind(h, "SDL_PollEvent", s.PollEvent, e);
    ok &= Bind(h, "SDL_GL_SetAttribute", s.GL_SetAttribute, e);
    ok &= Bind(h, "SDL_GL_CreateContext", s.GL_CreateContext, e);
    ok &= Bind(h, "SDL_GL_DeleteContext", s.GL_DeleteContext, e);
    ok &= Bind(h, "SDL_GL_MakeCurrent", s.GL_MakeCurrent, e);
    ok &= Bind(h, "SDL_GL_SetSwapInterval", s.GL_SetSwapInterval, e);
    ok &= Bind(h, "SDL_GL_SwapWindow", s.GL_SwapWindow, e);
    ok &= Bind(h, "SDL_GL_GetDrawableSize", s.GL_GetDrawableSize, e);
    ok &= Bind(h, "SDL_OpenAudioDevice", s.OpenAudioDevice, e);
    ok &= Bind(h, "SDL_CloseAudioDevice", s.CloseAudioDevice, e);
    ok &= Bind(h, "SDL_PauseAudioDevice", s.PauseAudioDevice, e);
    ok &= Bind(h, "SDL_QueueAudio", s.QueueAudio, e);
    ok &= Bind(h, "SDL_GetQueuedAudioSize", s.GetQueuedAudioSize, e);
    l.ok = ok;
    return l;
}

}  // namespace

const Library* Load(std::string& error) {
    // A function-local static is initialised once, even with several threads calling. A failed
    // load is therefore not retried; later calls return the same error.
    static const Loaded loaded = Open();
    if (!loaded.ok) {
        error = loaded.error;
        return nullptr;
    }
    // Points into the static, so callers must not free it. `error` is left untouched on success.
    return &loaded.library;
}

}  // namespace engine::sdl
#endif
