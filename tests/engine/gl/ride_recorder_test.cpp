// A recorded ride reads back as the input script it claims to be, and replays into a world.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/input/input.hpp"
#include "engine/input/input_script.hpp"
#include "engine/platform/ride_recorder.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"

namespace engine {
namespace {

// Records events, parses the recorder's text and compares both sides, so the recorder and the
// script parser must agree on the format.
TEST(RideRecorder, RecordingParsesBackWithTheSameEventsAndTimes) {
    RideRecorder r(60, "ride");
    // The starts of frames 1 and 37 at 60 frames per second. Neither has an exact decimal form, so
    // the text must carry enough digits to give the time back.
    const double t1 = 1.0 / 60, t2 = 37.0 / 60;
    r.Key(0, KeyCode::W, true);
    r.MouseMove(t1, {640.5f, 360}, {2, -3});
    r.MouseButton(t1, MouseButton::Right, true);
    r.Pointer(t2, true, "Canvas/Restart");
    r.Pointer(t2, false, "Canvas/Restart");
    r.Key(t2, KeyCode::LeftShift, false);
    r.Pointer(t2, true, "");  // a press that hit no UI element is not a pointer event
    // Seven calls, but the press with an empty name adds no event.
    EXPECT_EQ(r.eventCount(), 6);
    r.SetLength(40.0 / 60);

    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse(r.text(), "recording", error)) << error << "\n" << r.text();
    const auto& e = script.events();
    // Stops the test on a wrong count, as the lines below index up to e[5].
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0].action, ScriptAction::KeyDown);
    EXPECT_EQ(e[0].key, KeyCode::W);
    EXPECT_EQ(e[1].action, ScriptAction::MouseMove);
    EXPECT_DOUBLE_EQ(e[1].time, t1);
    EXPECT_FLOAT_EQ(e[1].values[0], 640.5f);
    // The four values are the position x and y, then the movement x and y.
    EXPECT_FLOAT_EQ(e[1].values[3], -3);
    EXPECT_EQ(e[2].action, ScriptAction::MouseDown);
    EXPECT_EQ(e[2].button, MouseButton::Right);
    EXPECT_EQ(e[3].action, ScriptAction::PointerDown);
    EXPECT_EQ(e[3].name, "Canvas/Restart");
    EXPECT_EQ(e[4].action, ScriptAction::PointerUp);
    EXPECT_DOUBLE_EQ(e[5].time, t2) << "times read back as the same frame start";
    EXPECT_EQ(e[5].action, ScriptAction::KeyUp);
    // The header says how to replay it.
    EXPECT_EQ(script.header().scene, "ride");
    EXPECT_EQ(script.header().fps, 60);
    EXPECT_DOUBLE_EQ(script.header().length, 40.0 / 60);
}

// Sends a recording through a file into a world with a real button, to show that a press and
// release by name arrive as one click.
TEST(RideRecorder, ARecordedPressReplaysAsAClick) {
    RideRecorder r(50, "menu");
    r.Key(0.02, KeyCode::W, true);
    r.Pointer(0.04, true, "Canvas/Restart");
    r.Pointer(0.06, false, "Canvas/Restart");
    const auto file = std::filesystem::path(::testing::TempDir()) / "rivlo-recording.txt";
    std::string error;
    ASSERT_TRUE(r.Save(file, error)) << error;
    InputScript script;
    ASSERT_TRUE(script.Load(file, error)) << error;
    // The script has been parsed by now, so the file is no longer needed.
    std::filesystem::remove(file);

    WorldSettings settings;
    settings.settingsFile = ::testing::TempDir() + "/rivlo-recorder-settings.json";
    World world(settings);
    SceneObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    // The object names must form the recorded path Canvas/Restart, by which the player finds the
    // button.
    SceneObject& restart = world.CreateObject("Restart", &canvas.transform());
    restart.AddComponent<Image>();
    Button& button = restart.AddComponent<Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    InputScriptPlayer player(script);
    bool sawW = false;
    // At 0.02 s a frame, W goes down in frame 1, the pointer goes down in frame 2 and up in frame
    // 3. Frame 4 leaves room after the release.
    for (int frame = 0; frame < 5; ++frame) {
        // Apply comes before Tick, so that the frame's events are in place when the world runs it.
        player.Apply(world, frame * 0.02);
        world.Tick(0.02f);
        sawW = sawW || world.input().GetKey(KeyCode::W);
    }
    EXPECT_TRUE(sawW);
    EXPECT_EQ(clicks, 1);
}

TEST(RideRecorder, SaveToAnUnwritablePlaceFailsCleanly) {
    RideRecorder r(60, "ride");
    std::string error;
    EXPECT_FALSE(r.Save("/nonexistent-folder/ride.txt", error));
    // The message must name the path, so that the user can see which file could not be written.
    EXPECT_NE(error.find("/nonexistent-folder/ride.txt"), std::string::npos);
}

}  // namespace
}  // namespace engine
