/*
 * Reads a timed text script of input and actions and plays it against a World. Parse turns each
 * event line into a ScriptEvent, checks its form, and keeps no events if a line is wrong. The
 * player's Apply then walks the events forward in time and hands each due one to Run, which feeds
 * the world's Input, calls a component operation or passes a field change to Set. Objects,
 * components and members are looked up only at play time, so a wrong name is logged with its
 * script line and the script goes on.
 */
#include "engine/input/input_script.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/text_file.hpp"
#include "engine/input/input.hpp"
#include "engine/scene/member_path.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/scene/world.hpp"

namespace engine {

namespace {

// Splits on whitespace, so a run of blanks counts as one separator and the carriage return of a
// CRLF line vanishes. A blank line gives an empty list.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> w;
    std::istringstream in(line);
    std::string s;
    while (in >> s) w.push_back(s);
    return w;
}

// Finite numbers only: "nan" and "inf" are refused like any other word.
bool ToDouble(const std::string& s, double& out) {
    // The parse has to consume the whole word: "1.5s" stops at the s and is refused, and so is an
    // empty word.
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

// Axis and mouse values are floats.
bool ToFloat(const std::string& s, float& out) {
    double d = 0;
    // The range is checked before the cast, because converting a double beyond float's range is
    // undefined; 1e39 is refused here.
    if (!ToDouble(s, d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

// The first reading that takes the whole word wins. "7" is an int; "7.5" stops the int parse at
// the dot and becomes a float; "3000000000" overflows int and becomes a float too. Whatever is
// left stays text.
Argument ParseArgument(const std::string& s) {
    if (s == "true") return true;
    if (s == "false") return false;
    int i = 0;
    const char* end = s.data() + s.size();
    if (auto r = std::from_chars(s.data(), end, i); r.ec == std::errc() && r.ptr == end) return i;
    if (float f = 0; ToFloat(s, f)) return f;
    return s;
}

std::vector<MemberStep> Steps(const std::string& dotted) {
    std::vector<MemberStep> steps;
    std::string unused;
    ParseMemberPath(dotted, steps, unused);  // checked when the script was read
    return steps;
}

}  // namespace

// Needs at least the keyword in w; Parse calls it only for lines that start with scene, fps or
// length. A failure puts bare text in problem, and Parse adds the file and line.
bool InputScript::ParseHeaderLine(const std::vector<std::string>& w, std::string& problem) {
    if (w.size() < 2 || (w.size() > 2 && w[0] != "scene")) {
        problem = "expected: " + w[0] + " VALUE";
        return false;
    }
    if (w[0] == "scene") {
        // Scene names and paths may hold spaces.
        header_.scene = w[1];
        // The words are rejoined with single spaces, so a longer run of spaces in a name shrinks
        // to one.
        for (std::size_t i = 2; i < w.size(); ++i) header_.scene += " " + w[i];
        return true;
    }
    double v = 0;
    if (w[0] == "fps") {
        int fps = 0;
        const char* end = w[1].data() + w[1].size();
        auto r = std::from_chars(w[1].data(), end, fps);
        // Checking r.ptr refuses "60.0", where the parse stops at the dot.
        if (r.ec != std::errc() || r.ptr != end || fps < 1 || fps > 1000) {
            problem = "fps must be a whole number from 1 to 1000";
            return false;
        }
        header_.fps = fps;
        return true;
    }
    if (!ToDouble(w[1], v) || !(v >= 0) || v > 1e6) {
        problem = "length must be a number of seconds from 0 to 1000000";
        return false;
    }
    header_.length = v;
    return true;
}

bool InputScript::Parse(const std::string& text, const std::string& label, std::string& error) {
    events_.clear();
    label_ = label;
    header_ = {};
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    // Reports the current line and empties events and header, so a failed script leaves nothing
    // half read to play. It returns false so that callers can write "return fail(...)".
    auto fail = [&](const std::string& what) {
        error = label + ":" + std::to_string(lineNo) + ": " + what;
        events_.clear();
        header_ = {};
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        // A '#' starts a comment wherever it stands, even inside a quoted set value.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::vector<std::string> w = Words(raw);
        if (w.empty()) continue;
        if (w[0] == "scene" || w[0] == "fps" || w[0] == "length") {
            if (!events_.empty()) return fail("\"" + w[0] + "\" belongs before the first event");
            if (std::string problem; !ParseHeaderLine(w, problem)) return fail(problem);
            continue;
        }
        ScriptEvent e;
        e.line = lineNo;
        if (!ToDouble(w[0], e.time) || e.time < 0) return fail("\"" + w[0] + "\" is not a time in seconds");
        // Equal times pass and keep their file order. Apply relies on the sorting, as it stops at
        // the first event that is not yet due.
        if (!events_.empty() && e.time < events_.back().time) return fail("times must not go backwards");
        if (w.size() < 2) return fail("missing action after the time");
        const std::string& action = w[1];
        // Demands exactly n words, counting the time and the action. It has already called fail
        // when it returns false, so the caller only has to return.
        auto need = [&](std::size_t n, const char* usage) {
            if (w.size() == n) return true;
            fail(std::string("expected: TIME ") + usage);
            return false;
        };
        if (action == "key") {
            if (!need(4, "key KEY down|up")) return false;
            // Both "key W down" and "key down W" read naturally; accept either order.
            const bool stateFirst = w[2] == "down" || w[2] == "up";
            const std::string& state = stateFirst ? w[2] : w[3];
            const std::string& keyName = stateFirst ? w[3] : w[2];
            if (state != "down" && state != "up") return fail("key needs down or up");
            e.action = state == "down" ? ScriptAction::KeyDown : ScriptAction::KeyUp;
            e.key = KeyCodeFromName(keyName);
            if (e.key == KeyCode::None) return fail("unknown key \"" + keyName + "\"");
        } else if (action == "axis") {
            if (!need(4, "axis NAME VALUE|clear")) return false;
            e.name = w[2];
            if (w[3] == "clear") {
                e.action = ScriptAction::AxisClear;
            } else if (ToFloat(w[3], e.values[0])) {
                e.action = ScriptAction::Axis;
            } else {
                return fail("axis value \"" + w[3] + "\" is not a number");
            }
        } else if (action == "mouse") {
            // Move is split off first because it takes 7 words where a button takes 4.
            if (w.size() >= 3 && w[2] == "move") {
                if (!need(7, "mouse move X Y DX DY")) return false;
                e.action = ScriptAction::MouseMove;
                // Values 0 and 1 are the position, 2 and 3 the delta; Run reads them back in that
                // order.
                for (int i = 0; i < 4; ++i) {
                    if (!ToFloat(w[static_cast<std::size_t>(3 + i)], e.values[i])) return fail("mouse move needs four numbers");
                }
            } else {
                if (!need(4, "mouse down|up Left|Right|Middle")) return false;
                if (w[2] != "down" && w[2] != "up") return fail("mouse needs down, up or move");
                e.action = w[2] == "down" ? ScriptAction::MouseDown : ScriptAction::MouseUp;
                if (w[3] == "Left") e.button = MouseButton::Left;
                else if (w[3] == "Right") e.button = MouseButton::Right;
                else if (w[3] == "Middle") e.button = MouseButton::Middle;
                else return fail("unknown mouse button \"" + w[3] + "\"");
            }
        } else if (action == "pointer") {
            if (!need(4, "pointer down|up OBJECT/PATH")) return false;
            if (w[2] != "down" && w[2] != "up") return fail("pointer needs down or up");
            e.action = w[2] == "down" ? ScriptAction::PointerDown : ScriptAction::PointerUp;
            e.name = w[3];
        } else if (action == "click") {
            if (!need(3, "click OBJECT/PATH")) return false;
            e.action = ScriptAction::Click;
            e.name = w[2];
        } else if (action == "call") {
            if (w.size() != 3 && w.size() != 4) return fail("expected: TIME call OBJECT/PATH:Component.Operation [ARGUMENT]");
            const std::string& target = w[2];
            // In "Menu/Start:Button.Press" the colon is at 10 and the dot at 17, which gives
            // object "Menu/Start", component "Button" (6 characters from 11) and operation
            // "Press". The checks below refuse an empty part and a last dot that comes before the
            // colon.
            auto colon = target.rfind(':');
            auto dot = target.rfind('.');
            if (colon == std::string::npos || dot == std::string::npos || dot < colon || colon == 0 || dot == colon + 1 ||
                dot + 1 == target.size())
                return fail("call target must be OBJECT/PATH:Component.Operation");
            e.action = ScriptAction::Call;
            e.name = target.substr(0, colon);
            e.component = target.substr(colon + 1, dot - colon - 1);
            e.operation = target.substr(dot + 1);
            if (w.size() == 4) e.argument = ParseArgument(w[3]);
        } else if (action == "set") {
            if (w.size() < 4) return fail("expected: TIME set OBJECT/PATH:Component.field VALUE");
            const std::string& target = w[2];
            const std::size_t colon = target.rfind(':');
            // Takes the first dot after the colon, unlike call, because a field may itself be a
            // dotted path: "Light:Lamp.color.r" gives component "Lamp" and member "color.r".
            const std::size_t dot = colon == std::string::npos ? std::string::npos : target.find('.', colon);
            if (colon == std::string::npos || colon == 0 || dot == std::string::npos || dot == colon + 1)
                return fail("set target must be OBJECT/PATH:Component.field");
            e.action = ScriptAction::Set;
            e.name = target.substr(0, colon);
            e.component = target.substr(colon + 1, dot - colon - 1);
            e.operation = target.substr(dot + 1);
            // Parsed only to report a bad path with its line; the steps are dropped here and Set
            // parses the text again.
            std::vector<MemberStep> steps;
            if (std::string problem; !ParseMemberPath(e.operation, steps, problem)) return fail(problem);
            // A value may span words: "[1, 2, 3]" arrives as three and is rejoined with single
            // spaces.
            for (std::size_t i = 3; i < w.size(); ++i) e.value += (i > 3 ? " " : "") + w[i];
            // A bare word (an enum name, an object path) stands for the text it spells.
            if (!nlohmann::json::accept(e.value)) {
                // Only a single word that does not open a list, object or string gets quoted
                // below, so red turns into "red" in quotes. Words such as 12 or true are valid
                // JSON already and never come here, while text of several words needs its own
                // quotes.
                if (w.size() != 4 || std::string_view("[{\"").find(e.value[0]) != std::string_view::npos)
                    return fail("set value \"" + e.value + "\" is not in scene-file notation");
                try {
                    // dump throws on bytes that are not valid UTF-8, hence the catch.
                    e.value = nlohmann::json(e.value).dump();
                } catch (const nlohmann::json::exception&) {
                    return fail("set value is not UTF-8 text");
                }
            }
        } else {
            return fail("unknown action \"" + action + "\" (key, axis, mouse, pointer, click, call, set)");
        }
        events_.push_back(std::move(e));
    }
    return true;
}

// If the file can't be read, the script loaded before stays as it was; if parsing fails, it is
// emptied. The path becomes the label that messages start with.
bool InputScript::Load(const std::filesystem::path& file, std::string& error, std::int64_t maxBytes) {
    std::string text;
    if (!ReadTextFile(file, text, error, maxBytes)) return false;
    return Parse(text, file.string(), error);
}

// Runs every event that is due and not yet run, so a long frame catches up on several in order.
// Queued keys, buttons and pointer events show after the next Input::BeginFrame, while axis, call
// and set events act at once.
void InputScriptPlayer::Apply(World& world, double frameStartTime) {
    const auto& events = script_.events();
    // A small tolerance keeps "1.0" due in the frame starting at 0.9999999 after 60 additions.
    while (next_ < events.size() && events[next_].time <= frameStartTime + 1e-9) Run(world, events[next_++]);
}

void InputScriptPlayer::Run(World& world, const ScriptEvent& e) {
    Input& input = world.input();
    // A lambda, so the text is built only when there is something to log.
    auto where = [&] { return script_.label() + ":" + std::to_string(e.line) + ": "; };
    // Looks the object up afresh for each event, since it may not exist until then. A miss logs a
    // warning and returns null, and the cases below then do nothing.
    auto target = [&]() -> SceneObject* {
        SceneObject* o = world.Find(e.name);
        if (!o) world.log().Warning(where() + "no object \"" + e.name + "\"");
        return o;
    };
    switch (e.action) {
    case ScriptAction::KeyDown: input.QueueKey(e.key, true); break;
    case ScriptAction::KeyUp: input.QueueKey(e.key, false); break;
    case ScriptAction::Axis: input.SetAxis(e.name, e.values[0]); break;
    case ScriptAction::AxisClear: input.ClearAxis(e.name); break;
    case ScriptAction::MouseDown: input.QueueMouseButton(e.button, true); break;
    case ScriptAction::MouseUp: input.QueueMouseButton(e.button, false); break;
    case ScriptAction::MouseMove: input.QueueMouseMove({e.values[0], e.values[1]}, {e.values[2], e.values[3]}); break;
    case ScriptAction::PointerDown:
        if (SceneObject* o = target()) {
            input.QueuePointer(PointerAction::Down, o->handle());
            lastDownPath_ = e.name;
        }
        break;
    case ScriptAction::PointerUp:
        if (SceneObject* o = target()) {
            input.QueuePointer(PointerAction::Up, o->handle());
            // A click needs the up to name the same path as the last down, compared as text. Down
            // and up on "Menu/Start" queue Up and then Click; an up on another object queues only
            // Up. Clearing the path keeps a second up from clicking again.
            if (lastDownPath_ == e.name) input.QueuePointer(PointerAction::Click, o->handle());
            lastDownPath_.clear();
        }
        break;
    case ScriptAction::Click:
        // Queues the full sequence by itself and leaves lastDownPath_ alone, so a pointer down
        // still waiting for its up is not disturbed.
        if (SceneObject* o = target()) {
            input.QueuePointer(PointerAction::Down, o->handle());
            input.QueuePointer(PointerAction::Up, o->handle());
            input.QueuePointer(PointerAction::Click, o->handle());
        }
        break;
    case ScriptAction::Call:
        if (SceneObject* o = target()) {
            Component* c = o->FindComponent(e.component);
            // A missing component and a missing operation both end as a null op, so one warning
            // covers the two.
            const OperationInfo* op = c ? c->type().FindOperation(e.operation) : nullptr;
            if (!op) {
                world.log().Warning(where() + e.name + " has no " + e.component + "." + e.operation);
                break;
            }
            op->call(c->type().self(c), e.argument);
        }
        break;
    case ScriptAction::Set:
        if (SceneObject* o = target()) Set(world, *o, e);
        break;
    }
}

// Handles the Transform first, through its setters, and other components by writing to the
// member's address. Each failure is logged as an error and ends only this event.
void InputScriptPlayer::Set(World& world, SceneObject& object, const ScriptEvent& e) {
    const std::string where = script_.label() + ":" + std::to_string(e.line) + ": ";
    const std::string what = e.name + ":" + e.component + "." + e.operation;
    if (!object.editable()) {
        world.log().Error(where + "set " + what + ": " + e.name + " is made by the game and not editable");
        return;
    }
    if (e.component == "Transform") {
        Vector3 v;
        std::string error;
        // The order has to match the switch below, which picks the setter by index: "eulerAngles"
        // is index 2 and goes to SetEulerAngles. A name added here without its own case would land
        // in the default.
        static const char* const members[] = {"position", "localPosition", "eulerAngles", "localEulerAngles"};
        const auto* m = std::find(std::begin(members), std::end(members), e.operation);
        if (m == std::end(members)) {
            world.log().Error(where + "set " + what + ": Transform sets position, localPosition, eulerAngles, localEulerAngles");
            return;
        }
        // The value is read into a local first, so one that can't be read leaves the Transform
        // unchanged.
        if (!ReadFieldValue(world, FieldTypeOf<Vector3>(), e.value, where + "set " + what, &v, error)) {
            world.log().Error(error);
            return;
        }
        Transform& t = object.transform();
        switch (m - std::begin(members)) {
        case 0: t.SetPosition(v); break;
        case 1: t.SetLocalPosition(v); break;
        case 2: t.SetEulerAngles(v); break;
        default: t.SetLocalEulerAngles(v); break;
        }
        return;
    }
    Component* c = object.FindComponent(e.component);
    if (!c) {
        world.log().Error(where + "set " + what + ": " + e.name + " has no " + e.component);
        return;
    }
    MemberTarget member;
    std::string error;
    // Follows the dotted path from the component's own object to the address, type and settable
    // flag of the final member.
    if (!FindMember(c->type(), c->type().self(c), Steps(e.operation), member, error)) {
        world.log().Error(where + "set " + what + ": " + error);
        return;
    }
    // Has to come before the read below, which is given the member's own address as its
    // destination.
    if (!member.settable) {
        world.log().Error(where + "set " + what + ": read-only state, derived by " + e.component + " itself");
        return;
    }
    if (!ReadFieldValue(world, *member.type, e.value, where + "set " + what, member.address, error))
        world.log().Error(error);
}

}  // namespace engine
