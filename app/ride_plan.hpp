#pragma once
// How long and at which frame rate a headless ride runs, and which scene it starts in: the
// command line's choice first, then what the input script's header says (a recording names
// its scene, frame rate and length), then the defaults. Bad values are told in words.
#include <string>

#include "headless_ride.hpp"

namespace engine {
class InputScript;
}

namespace rivlo::app {

// The longest ride the command line accepts, in seconds.
inline constexpr double kLongestRide = 86400;

struct RidePlan {
    std::string scene;  // a scene file, or else a build-list name or asset path from the script
    bool sceneIsFile = false;
    int fps = 60;
    double seconds = 30;
    long frames = 0;
};

// False with `error` (without a program prefix) when the values cannot make a ride.
bool PlanRide(const RideOptions& options, const engine::InputScript& script, RidePlan& plan, std::string& error);

// The checks on their own, shared by the commands that ride for a time.
bool CheckFps(int fps, std::string& error);
bool CheckSeconds(const char* option, double seconds, int fps, std::string& error);

}  // namespace rivlo::app
