#pragma once
// Records what a player does in a window as an input script (engine/input/input_script.hpp):
// keys, mouse buttons and moves, and UI presses by object path, each stamped with the start
// time of the frame that receives it. Played back with `rivlo ride --input` at the frame rate
// it was recorded at, the ride repeats frame for frame.
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/vector.hpp"
#include "engine/input/key_code.hpp"

namespace engine {

class RideRecorder {
public:
    explicit RideRecorder(int framesPerSecond);

    void Key(double time, KeyCode key, bool down);
    void MouseButton(double time, engine::MouseButton button, bool down);
    void MouseMove(double time, Vector2 position, Vector2 delta);
    void Pointer(double time, bool down, std::string_view objectPath);

    const std::string& text() const { return text_; }
    int eventCount() const { return events_; }
    // Written beside the destination and renamed over it; false with the reason in `error`.
    bool Save(const std::filesystem::path& file, std::string& error) const;

private:
    void Line(double time, std::string_view rest);
    std::string text_;
    int events_ = 0;
};

}  // namespace engine
