/*
 * Settles the scene, frame rate, length and frame count of a ride from the options and the
 * script's header. The frame rate is checked before the length, because the length check converts
 * seconds to frames and divides by the rate.
 */
#include "ride_plan.hpp"

#include <cmath>
#include <sstream>

#include "engine/input/input_script.hpp"

namespace rivlo::app {

bool CheckFps(int fps, std::string& error) {
    if (fps >= 1 && fps <= 1000) return true;
    error = "--fps must be a whole number of frames per second from 1 to 1000, not " + std::to_string(fps);
    return false;
}

bool CheckSeconds(const char* option, double seconds, int fps, std::string& error) {
    std::ostringstream what;
    // Written as negated comparisons so that NaN, which fails every comparison, is refused too.
    if (!(seconds > 0) || !(seconds <= kLongestRide)) {
        what << option << " must be a number of seconds more than 0 and at most " << kLongestRide << " (24 hours)";
    } else if (std::lround(seconds * fps) < 1) {
        what << option << ' ' << seconds << " is less than one frame at " << fps << " fps; the shortest ride is "
             << 1.0 / fps << " s";
    } else {
        return true;
    }
    error = what.str();
    return false;
}

bool PlanRide(const RideOptions& o, const engine::InputScript& script, RidePlan& plan, std::string& error) {
    const engine::ScriptHeader& header = script.header();
    if (!o.scene.empty()) {
        plan.scene = o.scene.string();
        plan.sceneIsFile = true;
    } else if (!header.scene.empty()) {
        plan.scene = header.scene;
        plan.sceneIsFile = false;
    } else {
        error = script.label().empty() ? "--scene is required (or an --input script whose header names its scene)"
                                       : "--scene is required: " + script.label() + " does not name its scene";
        return false;
    }
    // A header rate of 0 or less counts as not given.
    plan.fps = o.fpsGiven || header.fps <= 0 ? o.fps : header.fps;
    if (!CheckFps(plan.fps, error)) return false;
    // A recording ends where it ended when it was made.
    plan.seconds = o.secondsGiven || header.length < 0 ? o.seconds : header.length;
    if (!CheckSeconds(o.secondsGiven || header.length < 0 ? "--seconds" : "the script's length", plan.seconds, plan.fps,
                      error))
        return false;
    plan.frames = std::lround(plan.seconds * plan.fps);
    return true;
}

}  // namespace rivlo::app
