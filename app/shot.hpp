#pragma once
// `rivlo shot`: ride a scene headless up to a moment and write the frame drawn there as a PNG,
// offscreen through EGL (no display needed).
#include "engine/core/load_limits.hpp"
#include <filesystem>
#include <string>

namespace rivlo::app {

struct ShotOptions {
    std::filesystem::path scene;
    std::filesystem::path assets;
    engine::LoadLimits limits;  // --limit NAME=VALUE
    std::filesystem::path input;  // empty: no script
    std::filesystem::path out;
    double at = 0;                // seconds into the ride
    std::string size = "1280x720";
    int fps = 60;
    int quality = -1;             // quality level index; -1 keeps the stored or default one
    int threads = 0;
    bool quiet = false;
};

// "1280x720" -> 1280, 720; false unless both are whole numbers from 1 to 8192.
bool ParseSize(const std::string& text, int& width, int& height);

// Returns the process exit code; errors are printed to standard error.
int RunShot(const ShotOptions& options);

}  // namespace rivlo::app
