// What a window reports reaches the world: keys and mouse the Input, presses and touches the UI
// buttons under them, losing focus releases everything, and the recording keeps it all.
#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "engine/input/input_script.hpp"
#include "engine/platform/ride_recorder.hpp"
#include "engine/platform/window_events.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_screen.hpp"

namespace engine {
namespace {

// Feeds hand-made window events to a world and checks its input state, a button's click count and
// the recording, with no window or renderer involved. Send passes every event through one
// WindowEventDelivery, which has to live across calls because it remembers the pointers held
// between a press and its release. Each event goes to the recorder as well, together with its
// time. Input state and clicks are read after a tick, while held pointers and the recording can be
// read without one.
struct WindowEventsScene : ::testing::Test {
    World world{[] {
        WorldSettings s;
        s.settingsFile = ::testing::TempDir() + "/rivlo-window-events-settings.json";
        return s;
    }()};
    Button* button = nullptr;
    int clicks = 0;
    WindowEventDelivery delivery;
    RideRecorder recorder{50, "menu"};

    void SetUp() override {
        // No renderer sets the screen size here. Giving it the canvas's reference size makes one
        // canvas unit one pixel, so event positions can be compared directly with the button's
        // rectangle.
        world.system<UiScreen>().size = {200, 100};
        SceneObject& canvas = world.CreateObject("Canvas");
        canvas.AddComponent<Canvas>().referenceResolution = {200, 100};
        SceneObject& b = world.CreateObject("Restart", &canvas.transform());
        auto& rt = b.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
        rt.sizeDelta = {50, 50};  // the bottom-left 50 x 50 pixels
        b.AddComponent<Image>();
        button = &b.AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
        world.Tick(0.02f);
    }
    void Send(WindowEvent e, double t = 0.02) {
        delivery.Deliver(world, e, t, &recorder);
    }
    // The finger number ties a release to its press, so both must use the same one; the default
    // does that for a single touch.
    static WindowEvent Touch(bool down, Vector2 p, long long finger = 3) {
        WindowEvent e;
        e.kind = down ? WindowEventKind::TouchDown : WindowEventKind::TouchUp;
        e.position = p;
        e.finger = finger;
        return e;
    }
};

TEST_F(WindowEventsScene, KeysAndMouseReachTheInput) {
    WindowEvent key{WindowEventKind::Key, KeyCode::W, MouseButton::Left, true, {}, {}, 0};
    Send(key);
    WindowEvent right{WindowEventKind::MouseButton, KeyCode::None, MouseButton::Right, true, {150, 80}, {}, 0};
    Send(right);
    WindowEvent move{WindowEventKind::MouseMove, KeyCode::None, MouseButton::Left, false, {160, 70}, {10, -10}, 0};
    Send(move);
    // All three events arrive before this one tick, so the mouse position below is that of the
    // last, not the right button's.
    world.Tick(0.02f);
    EXPECT_TRUE(world.input().GetKeyDown(KeyCode::W));
    EXPECT_TRUE(world.input().GetMouseButton(MouseButton::Right));
    EXPECT_EQ(world.input().mousePosition(), (Vector2{160, 70}));
    EXPECT_EQ(delivery.heldPointers(), 0) << "only the left button presses the UI";
}

TEST_F(WindowEventsScene, TouchesAndTheLeftButtonPressTheButtonUnderThem) {
    Send(Touch(true, {20, 20}));
    EXPECT_EQ(delivery.heldPointers(), 1);
    // The finger has moved slightly but is still within the 50 x 50 button, so this counts as a
    // click.
    Send(Touch(false, {22, 21}));
    world.Tick(0.02f);
    EXPECT_EQ(clicks, 1);

    WindowEvent down{WindowEventKind::MouseButton, KeyCode::None, MouseButton::Left, true, {10, 10}, {}, 0};
    Send(down);
    WindowEvent up = down;
    up.down = false;
    up.position = {150, 80};  // released away from the button: no click
    Send(up);
    world.Tick(0.02f);
    // The counter is never reset: staying at 1 means that the press added nothing.
    EXPECT_EQ(clicks, 1);

    Send(Touch(true, {150, 80}));  // nothing there
    Send(Touch(false, {150, 80}));
    world.Tick(0.02f);
    EXPECT_EQ(clicks, 1);
}

TEST_F(WindowEventsScene, LosingFocusReleasesWhatIsHeld) {
    Send({WindowEventKind::Key, KeyCode::A, MouseButton::Left, true, {}, {}, 0});
    Send(Touch(true, {20, 20}));
    world.Tick(0.02f);
    // Proves that the key was held, without which its release below would show nothing. No key-up
    // or touch-up is sent, so the focus event alone must let go of both.
    ASSERT_TRUE(world.input().GetKey(KeyCode::A));
    Send({WindowEventKind::FocusLost, KeyCode::None, MouseButton::Left, false, {}, {}, 0});
    world.Tick(0.02f);
    EXPECT_FALSE(world.input().GetKey(KeyCode::A));
    EXPECT_EQ(delivery.heldPointers(), 0);
}

TEST_F(WindowEventsScene, TheRecordingReplaysThePress) {
    Send({WindowEventKind::Key, KeyCode::W, MouseButton::Left, true, {}, {}, 0}, 0.02);
    Send(Touch(true, {20, 20}), 0.04);
    Send(Touch(false, {20, 20}), 0.06);
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse(recorder.text(), "recording", error)) << error;
    // Asserted before indexing: event 0 is the key, 1 and 2 the touch. The touch is recorded by
    // the path of the object under it, so a replay can find the button by name.
    ASSERT_EQ(script.events().size(), 3u);
    EXPECT_EQ(script.events()[1].name, "Canvas/Restart");
    EXPECT_EQ(script.events()[1].action, ScriptAction::PointerDown);
    EXPECT_EQ(script.events()[2].action, ScriptAction::PointerUp);
}

}  // namespace
}  // namespace engine
