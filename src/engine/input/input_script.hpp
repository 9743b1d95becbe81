#pragma once
// Input scripts drive headless rides and tests, and keep recorded rides. One event a line:
//
//   # time  action   arguments
//   0.0     key      W down               (or: key down W)
//   1.5     key      W up
//   2.0     axis     Horizontal 0.5        (axis Horizontal clear: back to the keys)
//   2.2     mouse    down Left             (up Left; move X Y DX DY)
//   3.0     pointer  down Canvas/Throttle  (pointer up PATH also clicks when it got the down)
//   4.0     click    Canvas/Menu/Play      (down, up and click in one frame)
//   5.0     call     Bike:ResetBike.Reset [argument]
//   6.0     set      Bike:Rigidbody.velocity [0, 0, 12]   (any serialized field or settable
//                                                         state, in scene-file notation)
//
// Before the first event a script may say how it is to be played, as a recording does:
//
//   scene   ride        (a build-list name, or a scene file relative to the asset root)
//   fps     60
//   length  12.5        (seconds; the ride ends there)
//
// Times are seconds from the start; an event is applied at the start of the first frame that
// begins at or after its time, so a script plays the same way at any frame rate.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/load_limits.hpp"
#include "engine/input/key_code.hpp"
#include "engine/scene/argument.hpp"

namespace engine {

class World;
class SceneObject;

enum class ScriptAction { KeyDown, KeyUp, Axis, AxisClear, MouseDown, MouseUp, MouseMove, PointerDown, PointerUp, Click, Call, Set };

struct ScriptEvent {
    double time = 0;
    ScriptAction action = ScriptAction::KeyDown;
    KeyCode key = KeyCode::None;
    MouseButton button = MouseButton::Left;
    std::string name;       // axis name or object path
    std::string component;  // call: component type
    std::string operation;  // call: public operation; set: the member, "field.member[i]"
    std::string value;      // set: the value in scene-file notation
    Argument argument;      // call argument; axis value as a float
    float values[4] = {0, 0, 0, 0};
    int line = 0;
};

// What a script's header asks for; empty, 0 and a negative length mean "not given".
struct ScriptHeader {
    std::string scene;
    int fps = 0;
    double length = -1;
};

class InputScript {
public:
    // False with `error` ("FILE:LINE: problem") when the text is not a valid script.
    bool Parse(const std::string& text, const std::string& label, std::string& error);
    // Files larger than `maxBytes` are refused unread.
    bool Load(const std::filesystem::path& file, std::string& error, std::int64_t maxBytes = LoadLimits{}.fileBytes);

    const std::vector<ScriptEvent>& events() const { return events_; }
    const std::string& label() const { return label_; }
    const ScriptHeader& header() const { return header_; }
    double duration() const { return events_.empty() ? 0 : events_.back().time; }

private:
    bool ParseHeaderLine(const std::vector<std::string>& words, std::string& problem);

    std::vector<ScriptEvent> events_;
    std::string label_;
    ScriptHeader header_;
};

// Plays a script into a world: call Apply before each World::Tick with the time the frame
// starts at.
class InputScriptPlayer {
public:
    explicit InputScriptPlayer(const InputScript& script) : script_(script) {}
    void Apply(World& world, double frameStartTime);
    bool finished() const { return next_ >= script_.events().size(); }

private:
    void Run(World& world, const ScriptEvent& e);
    void Set(World& world, SceneObject& object, const ScriptEvent& e);
    const InputScript& script_;
    std::size_t next_ = 0;
    std::string lastDownPath_;
};

}  // namespace engine
