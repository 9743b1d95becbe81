#pragma once
// A ride without a window: load a scene, play an input script at a fixed frame rate, write a
// trace, and report what happened.
#include "engine/core/load_limits.hpp"
#include <filesystem>
#include <string>

namespace rivlo::app {

struct RideOptions {
    std::filesystem::path scene;   // empty: the one the input script's header names
    std::filesystem::path assets;
    engine::LoadLimits limits;  // --limit NAME=VALUE
    std::filesystem::path input;   // empty: no script
    std::filesystem::path trace;   // empty: no trace
    std::filesystem::path audio;   // empty: no recording of the mix
    std::string fields;            // trace columns, comma separated
    double seconds = 30;           // unless the script's header gives its length
    int fps = 60;                  // unless the script's header gives its frame rate
    bool secondsGiven = false;     // on the command line: overrides the header
    bool fpsGiven = false;
    int threads = 0;
    bool quiet = false;
    bool allowErrors = false;      // exit 0 even when the ride logged errors
};

// Returns the process exit code (kRideLoggedErrors when the ride ran but logged errors, unless
// allowed); errors are printed to standard error.
inline constexpr int kRideLoggedErrors = 3;
int RunHeadlessRide(const RideOptions& options);

}  // namespace rivlo::app
