// Input scripts: parsing errors name the line, playback is frame-rate independent, and
// on-screen pointer events reach the object they name.
#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "engine/input/input_script.hpp"
#include "engine/scene/world.hpp"
#include "support/test_world.hpp"

namespace engine {
namespace {

WorldSettings Settings() {
    WorldSettings s = testing::IsolatedWorldSettings();
    return s;
}

TEST(InputScript, ErrorsNameTheFileAndLine) {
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
    };
    for (const Case& c : cases) {
        InputScript s;
        std::string error;
        EXPECT_FALSE(s.Parse(c.text, "demo.txt", error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_TRUE(s.events().empty());
    }
}

TEST(InputScript, HeaderSaysHowToPlayTheScript) {
    InputScript s;
    std::string error;
    ASSERT_TRUE(s.Parse("# recorded\nscene ride\nfps 50\nlength 3.5\n0 key down W\n", "r.txt", error)) << error;
    EXPECT_EQ(s.header().scene, "ride");
    EXPECT_EQ(s.header().fps, 50);
    EXPECT_DOUBLE_EQ(s.header().length, 3.5);
    EXPECT_EQ(s.events().size(), 1u);
    ASSERT_TRUE(s.Parse("0 key down W\n", "plain.txt", error)) << error;
    EXPECT_TRUE(s.header().scene.empty()) << "a reparse forgets the old header";
    EXPECT_EQ(s.header().fps, 0);
    EXPECT_LT(s.header().length, 0);
}

// The frame at which the key is first seen held, at a given frame rate.
int FrameOfKeyDown(int fps) {
    World world(Settings());
    InputScript script;
    std::string error;
    EXPECT_TRUE(script.Parse("# accelerate after half a second\n0.5 key down W\n", "s.txt", error)) << error;
    InputScriptPlayer player(script);
    for (int frame = 0; frame < fps; ++frame) {
        player.Apply(world, static_cast<double>(frame) / fps);
        world.Tick(1.0f / fps);
        if (world.input().GetKeyDown(KeyCode::W)) return frame;
    }
    return -1;
}

TEST(InputScript, EventsApplyAtTheFirstFrameStartingAtTheirTime) {
    EXPECT_EQ(FrameOfKeyDown(60), 30);
    EXPECT_EQ(FrameOfKeyDown(30), 15);
    EXPECT_EQ(FrameOfKeyDown(50), 25);
}

struct Pad : Component, PointerHandler {
    std::vector<std::string> events;
    void OnPointerDown(const PointerEvent&) override { events.push_back("down"); }
    void OnPointerUp(const PointerEvent&) override { events.push_back("up"); }
    void OnPointerClick(const PointerEvent&) override { events.push_back("click"); }
};

TEST(InputScript, PointerEventsReachTheNamedObject) {
    World world(Settings());
    SceneObject& canvas = world.CreateObject("Canvas");
    Pad& gas = world.CreateObject("Gas", &canvas.transform()).AddComponent<Pad>();
    Pad& brake = world.CreateObject("Brake", &canvas.transform()).AddComponent<Pad>();
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("0 pointer down Canvas/Gas\n0.1 pointer up Canvas/Gas\n0.2 click Canvas/Brake\n"
                             "0.3 pointer down Canvas/Nowhere\n",
                             "s.txt", error))
        << error;
    InputScriptPlayer player(script);
    for (int frame = 0; frame < 30; ++frame) {
        player.Apply(world, frame / 60.0);
        world.Tick(1.0f / 60);
    }
    EXPECT_EQ(gas.events, (std::vector<std::string>{"down", "up", "click"}));
    EXPECT_EQ(brake.events, (std::vector<std::string>{"down", "up", "click"}));
    EXPECT_EQ(world.log().CountContaining(LogLevel::Warning, "s.txt:4: no object \"Canvas/Nowhere\""), 1u);
    EXPECT_TRUE(player.finished());
}

}  // namespace
}  // namespace engine
