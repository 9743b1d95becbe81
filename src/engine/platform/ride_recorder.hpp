#pragma once
// Records what a player does in a window as an input script (engine/input/input_script.hpp):
// keys, mouse buttons and moves, and UI presses by object path, each stamped with the start
// time of the frame that receives it. The script's header names the scene the ride started
// in, the frame rate and the length, so `rivlo ride --input FILE` alone repeats the ride
// frame for frame.
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/vector.hpp"
#include "engine/input/key_code.hpp"

namespace engine {

class RideRecorder {
public:
    // `scene` as a replay finds it: a build-list name or a file relative to the asset root.
    RideRecorder(int framesPerSecond, std::string scene);

    void Key(double time, KeyCode key, bool down);
    void MouseButton(double time, engine::MouseButton button, bool down);
    void MouseMove(double time, Vector2 position, Vector2 delta);
    void Pointer(double time, bool down, std::string_view objectPath);

    // The ride ended after this long; written into the header.
    void SetLength(double seconds) { length_ = seconds; }
    // The whole script: header, then the events.
    std::string text() const;
    int eventCount() const { return events_; }
    // Written beside the destination and renamed over it; false with the reason in `error`.
    bool Save(const std::filesystem::path& file, std::string& error) const;

private:
    void Line(double time, std::string_view rest);
    int fps_;
    std::string scene_;
    double length_ = 0;
    std::string text_;  // the events
    int events_ = 0;
};

}  // namespace engine
