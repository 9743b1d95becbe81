#pragma once
// SDL2, opened at run time on first use. A program that never opens a window or a sound
// device (a headless ride, a tool) then never loads SDL and the forty-odd libraries it pulls
// in (X11, Wayland, PulseAudio, codecs), which is most of what its start-up spends linking.
// The functions keep SDL's own names and signatures.
#if RIVLO_HAVE_SDL2
#include <SDL2/SDL.h>

#include <string>

namespace engine::sdl {

struct Library {
    decltype(&::SDL_InitSubSystem) InitSubSystem;
    decltype(&::SDL_QuitSubSystem) QuitSubSystem;
    decltype(&::SDL_GetError) GetError;
    decltype(&::SDL_SetHint) SetHint;
    decltype(&::SDL_GetCurrentVideoDriver) GetCurrentVideoDriver;
    decltype(&::SDL_CreateWindow) CreateWindow;
    decltype(&::SDL_DestroyWindow) DestroyWindow;
    decltype(&::SDL_GetWindowSize) GetWindowSize;
    decltype(&::SDL_PollEvent) PollEvent;
    decltype(&::SDL_GL_SetAttribute) GL_SetAttribute;
    decltype(&::SDL_GL_CreateContext) GL_CreateContext;
    decltype(&::SDL_GL_DeleteContext) GL_DeleteContext;
    decltype(&::SDL_GL_MakeCurrent) GL_MakeCurrent;
    decltype(&::SDL_GL_SetSwapInterval) GL_SetSwapInterval;
    decltype(&::SDL_GL_SwapWindow) GL_SwapWindow;
    decltype(&::SDL_GL_GetDrawableSize) GL_GetDrawableSize;
    decltype(&::SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&::SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&::SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&::SDL_QueueAudio) QueueAudio;
    decltype(&::SDL_GetQueuedAudioSize) GetQueuedAudioSize;
};

// The library, loaded by the first call (thread-safe); null, with `error` set to why, when it
// cannot be loaded or lacks a function.
const Library* Load(std::string& error);

}  // namespace engine::sdl
#endif
