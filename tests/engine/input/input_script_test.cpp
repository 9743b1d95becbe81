// Input scripts: parsing errors name the line, playback is frame-rate independent, and
// on-screen pointer events reach the object they name.
#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "engine/input/input_script.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/scene/world.hpp"
#include "support/test_world.hpp"

namespace engine {
namespace {

WorldSettings Settings() {
    WorldSettings s = testing::IsolatedWorldSettings();
    return s;
}

TEST(InputScript, ErrorsNameTheFileAndLine) {
    // Each row has a single fault. Some sit on the second line after a valid first one, to show
    // that lines are counted from 1 and that the faulty line is the one named. In the last row,
    // 0xC7 announces a two-byte UTF-8 character, but the second 0xC7 is not a continuation byte.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"0 key down W\nx key up W\n", "demo.txt:2: \"x\" is not a time"},
        {"0 key down Q1\n", "demo.txt:1: unknown key \"Q1\""},
        {"1 key down W\n0.5 key up W\n", "demo.txt:2: times must not go backwards"},
        {"0 jump\n", "demo.txt:1: unknown action \"jump\""},
        {"0 call Bike.Reset\n", "demo.txt:1: call target must be OBJECT/PATH:Component.Operation"},
        {"0 axis Horizontal left\n", "axis value \"left\" is not a number"},
        {"fps 0\n", "demo.txt:1: fps must be a whole number from 1 to 1000"},
        {"length -2\n", "demo.txt:1: length must be a number of seconds"},
        {"scene\n", "demo.txt:1: expected: scene VALUE"},
        {"0 key down W\nfps 60\n", "demo.txt:2: \"fps\" belongs before the first event"},
        {"0 set Bike.speed 3\n", "demo.txt:1: set target must be OBJECT/PATH:Component.field"},
        {"0 set Bike:Tuner.gears[x] 3\n", "demo.txt:1: \"gears[x]\" is not a member name"},
        {"0 set Bike:Tuner.gain\n", "demo.txt:1: expected: TIME set OBJECT/PATH:Component.field VALUE"},
        {"0 set Bike:Tuner.gain [1, \n", "demo.txt:1: set value \"[1,\" is not in scene-file notation"},
        {"0 set Bike:Tuner.gain \xc7\xc7\n", "demo.txt:1: set value is not UTF-8 text"},
    };
    for (const Case& c : cases) {
        // A new script for each case, so that the check for no events says something about this
        // parse alone.
        InputScript s;
        std::string error;
        EXPECT_FALSE(s.Parse(c.text, "demo.txt", error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // Holds even where the first line was valid, as in "0 key down W" followed by a bad time:
        // a script is taken whole or not at all.
        EXPECT_TRUE(s.events().empty());
    }
}

// Header lines are optional and come before the events. The comment line counts neither as header
// nor as event, so one event remains.
TEST(InputScript, HeaderSaysHowToPlayTheScript) {
    InputScript s;
    std::string error;
    ASSERT_TRUE(s.Parse("# recorded\nscene ride\nfps 50\nlength 3.5\n0 key down W\n", "r.txt", error)) << error;
    EXPECT_EQ(s.header().scene, "ride");
    EXPECT_EQ(s.header().fps, 50);
    EXPECT_DOUBLE_EQ(s.header().length, 3.5);
    EXPECT_EQ(s.events().size(), 1u);
    // Parses into the same object again. Without a reset, the scene "ride" and 50 fps of the first
    // text would be applied to a script that asks for neither.
    ASSERT_TRUE(s.Parse("0 key down W\n", "plain.txt", error)) << error;
    EXPECT_TRUE(s.header().scene.empty()) << "a reparse forgets the old header";
    EXPECT_EQ(s.header().fps, 0);
    // A negative length stands for "not given". It cannot be mistaken for a real one, since the
    // parser refuses "length -2".
    EXPECT_LT(s.header().length, 0);
}

// The frame at which the key is first seen held, at a given frame rate.
int FrameOfKeyDown(int fps) {
    // Runs one second of play in a fresh world. Each frame applies the script for the frame's
    // start time, then ticks, then looks at the key, so the returned index is the frame in which
    // the game itself would see the press.
    World world(Settings());
    InputScript script;
    std::string error;
    EXPECT_TRUE(script.Parse("# accelerate after half a second\n0.5 key down W\n", "s.txt", error)) << error;
    InputScriptPlayer player(script);
    for (int frame = 0; frame < fps; ++frame) {
        // The time is divided out anew each frame instead of summed up, so frame 30 at 60 fps is
        // exactly 0.5. An accumulated 1/60 could land just below and delay the event by a frame.
        player.Apply(world, static_cast<double>(frame) / fps);
        world.Tick(1.0f / fps);
        if (world.input().GetKeyDown(KeyCode::W)) return frame;
    }
    // Reached only when the key was not seen within the second. -1 matches none of the expected
    // frames.
    return -1;
}

// The press is due at 0.5 s, so it falls on half the frame rate: 30 of 60, 15 of 30, 25 of 50. The
// moment in seconds is the same each time.
TEST(InputScript, EventsApplyAtTheFirstFrameStartingAtTheirTime) {
    EXPECT_EQ(FrameOfKeyDown(60), 30);
    EXPECT_EQ(FrameOfKeyDown(30), 15);
    EXPECT_EQ(FrameOfKeyDown(50), 25);
}

// Records the pointer callbacks in the order they arrive, so a test can compare the whole
// sequence, not just whether something happened.
struct Pad : Component, PointerHandler {
    std::vector<std::string> events;
    void OnPointerDown(const PointerEvent&) override { events.push_back("down"); }
    void OnPointerUp(const PointerEvent&) override { events.push_back("up"); }
    void OnPointerClick(const PointerEvent&) override { events.push_back("click"); }
};

TEST(InputScript, PointerEventsReachTheNamedObject) {
    World world(Settings());
    SceneObject& canvas = world.CreateObject("Canvas");
    // Both pads are children of Canvas, which gives them the paths Canvas/Gas and Canvas/Brake
    // that the script uses.
    Pad& gas = world.CreateObject("Gas", &canvas.transform()).AddComponent<Pad>();
    Pad& brake = world.CreateObject("Brake", &canvas.transform()).AddComponent<Pad>();
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("0 pointer down Canvas/Gas\n0.1 pointer up Canvas/Gas\n0.2 click Canvas/Brake\n"
                             "0.3 pointer down Canvas/Nowhere\n",
                             "s.txt", error))
        << error;
    InputScriptPlayer player(script);
    // 30 frames cover half a second, past the last event at 0.3 s.
    for (int frame = 0; frame < 30; ++frame) {
        player.Apply(world, frame / 60.0);
        world.Tick(1.0f / 60);
    }
    // The script sends only a press and a release here; the click follows because both reached the
    // same object.
    EXPECT_EQ(gas.events, (std::vector<std::string>{"down", "up", "click"}));
    // The single `click` line expands to the full press, release and click, so handlers see what a
    // real tap would give them.
    EXPECT_EQ(brake.events, (std::vector<std::string>{"down", "up", "click"}));
    // A missing object cannot be noticed while parsing, as no world is involved then. It becomes
    // one warning during playback, naming the script line.
    EXPECT_EQ(world.log().CountContaining(LogLevel::Warning, "s.txt:4: no object \"Canvas/Nowhere\""), 1u);
    // An event whose target was not found still counts as played, so it cannot keep the script
    // from finishing.
    EXPECT_TRUE(player.finished());
}

enum class Mode { Calm, Angry };
// The pointer argument is unnamed and never read; its type alone selects this overload for Mode.
// The table is static because the returned span only refers to it and must stay valid after the
// call.
std::span<const EnumEntry> EnumEntries(Mode*) {
    static const EnumEntry entries[] = {{0, "Calm"}, {1, "Angry"}};
    return entries;
}

// Has its own Reflect, which lets a `set` path go one step further into the struct, as in
// Tuner.tuning.grip.
struct Tuning {
    float grip = 1;
    static void Reflect(Reflector<Tuning>& r) { r.Field("grip", &Tuning::grip); }
};

// Covers the kinds of target that `set` can meet: a plain float, a nested struct, a list, an enum
// and a read-only value. The script addresses it by `kTypeName`.
struct Tuner : Component {
    static constexpr const char* kTypeName = "Tuner";
    float gain = 1;
    Tuning tuning;
    std::vector<float> gears{6, 12};
    Mode mode = Mode::Calm;
    float derivedSpeed = 0;  // recomputed every step
    void OnFrame() override { derivedSpeed = gain * 2; }
    // Members registered with Field can be set from a script. derivedSpeed goes through State,
    // which makes it readable but refuses a `set`.
    static void Reflect(Reflector<Tuner>& r) {
        r.Field("gain", &Tuner::gain)
            .Field("tuning", &Tuner::tuning)
            .Field("gears", &Tuner::gears)
            .Field("mode", &Tuner::mode)
            .State("derivedSpeed", &Tuner::derivedSpeed);
    }
};

// `set` starts a ride from a chosen state: fields, members and elements at the frame boundary
// of their time, with errors for what cannot be set.
TEST(InputScript, SetChangesValuesAtTheirTime) {
    World world(Settings());
    Tuner& tuner = world.CreateObject("Bike").AddComponent<Tuner>();
    Rigidbody& body = world.Find("Bike")->AddComponent<Rigidbody>();
    // Without gravity the body keeps the velocity the script gives it, so its z position depends
    // on that alone.
    body.useGravity = false;
    InputScript script;
    std::string error;
    // Every line here parses. The last four are wrong only in the light of the live objects, such
    // as a misspelt field or an index past the end, so they surface in the log during playback.
    ASSERT_TRUE(script.Parse("0.5 set Bike:Tuner.gain 4\n"
                             "0.5 set Bike:Tuner.tuning.grip 0.25\n"
                             "0.5 set Bike:Tuner.gears[1] 30\n"
                             "0.5 set Bike:Tuner.mode Angry\n"
                             "0.5 set Bike:Transform.position [1, 2, 3]\n"
                             "0.5 set Bike:Rigidbody.velocity [0, 0, 12]\n"
                             "0.6 set Bike:Tuner.derivedSpeed 9\n"
                             "0.6 set Bike:Tuner.gian 2\n"
                             "0.6 set Bike:Tuner.gears[7] 1\n"
                             "0.6 set Bike:Tuner.gain \"fast\"\n",
                             "tune.txt", error))
        << error;
    InputScriptPlayer player(script);
    // Ten of the 40 frames, 30 to 39, run after the velocity is set. That is 0.167 s, or about
    // eight fixed steps of 0.02 s, which move the body 1.92 m from z = 3. One step more or less is
    // 0.24 m, just within the tolerance below.
    for (int frame = 0; frame < 40; ++frame) {
        player.Apply(world, frame / 60.0);
        // Looks between Apply and Tick, so it sees what the script did before the simulation can
        // change anything.
        if (frame == 29) {
            EXPECT_EQ(tuner.gain, 1) << "not before its time";
        }
        if (frame == 30) {
            EXPECT_EQ(tuner.gain, 4) << "at the start of the frame that begins at 0.5 s";
            EXPECT_EQ(body.velocity(), Vector3(0, 0, 12));
        }
        world.Tick(1.0f / 60);
    }
    EXPECT_EQ(tuner.tuning.grip, 0.25f);
    // Only the element at index 1 changes; the list keeps its length and its first value.
    EXPECT_EQ(tuner.gears, (std::vector<float>{6, 30}));
    EXPECT_EQ(tuner.mode, Mode::Angry);
    // 12 m/s for the fixed steps of the last 10 frames (0.02 s each).
    EXPECT_NEAR(world.Find("Bike")->transform().position().z, 3 + 12 * 0.16f, 0.25f) << "the body rode on at 12 m/s";
    // 8 is the gain of 4 doubled by OnFrame. The refusal of the 9 is proved by the logged error
    // that follows.
    EXPECT_EQ(tuner.derivedSpeed, 8) << "read-only state is left alone";
    EXPECT_EQ(world.log().CountContaining(LogLevel::Error, "tune.txt:7: set Bike:Tuner.derivedSpeed: read-only state"), 1u);
    EXPECT_EQ(world.log().CountContaining(LogLevel::Error, "tune.txt:8: set Bike:Tuner.gian: no field \"gian\" in Tuner; did you mean \"gain\"?"), 1u);
    // An index past the end is an error and does not grow the list.
    EXPECT_EQ(world.log().CountContaining(LogLevel::Error, "tune.txt:9: set Bike:Tuner.gears[7]: gears has 2 elements"), 1u);
    EXPECT_EQ(world.log().CountContaining(LogLevel::Error, "tune.txt:10: set Bike:Tuner.gain"), 1u);
    // The text "fast" does not fit a float field, so the 4 set at 0.5 s survives the attempt at
    // 0.6 s.
    EXPECT_EQ(tuner.gain, 4);
}

}  // namespace
}  // namespace engine
