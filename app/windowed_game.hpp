#pragma once
// The game in a window: SDL2 events into the world, a fixed-rate frame, the OpenGL ES renderer
// on screen. With a recording file the player's input is written as an input script that
// `rivlo ride --input` replays frame for frame.
#include "engine/core/load_limits.hpp"
#include <filesystem>

namespace rivlo::app {

struct WindowedOptions {
    std::filesystem::path scene;
    std::filesystem::path assets;
    engine::LoadLimits limits;  // --limit NAME=VALUE
    std::filesystem::path record;  // empty: no recording
    double seconds = 0;            // 0: until the window is closed
    int fps = 60;
    int width = 1280, height = 720;
    bool watch = false;  // apply edits of the active scene's file as they are saved
    std::filesystem::path input;  // an input script played as if by the player (empty: none)
    int quality = -1;             // quality level index; -1 keeps the stored or default one
    bool frameStats = false;      // print the frame time and triangles once a second
};

// What RunWindowed returns when no window or drawing context could be had (the reason is
// printed); the caller may play headless instead.
inline constexpr int kNoWindow = -1;

// Returns the process exit code, or kNoWindow; errors are printed to standard error.
int RunWindowed(const WindowedOptions& options);

}  // namespace rivlo::app
