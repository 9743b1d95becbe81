#pragma once
// A ride without a window: load a scene, play an input script at a fixed frame rate, write a
// trace, and report what happened.
#include "engine/core/load_limits.hpp"
#include <filesystem>
#include <string>

namespace rivlo::app {

struct RideOptions {
    std::filesystem::path scene;
    std::filesystem::path assets;
    engine::LoadLimits limits;  // --limit NAME=VALUE
    std::filesystem::path input;   // empty: no script
    std::filesystem::path trace;   // empty: no trace
    std::string fields;            // trace columns, comma separated
    double seconds = 30;
    int fps = 60;
    int threads = 0;
    bool quiet = false;
};

// Returns the process exit code; errors are printed to standard error.
int RunHeadlessRide(const RideOptions& options);

}  // namespace rivlo::app
