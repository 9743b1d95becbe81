// The player's controls reaching the bike: scripted keys and on-screen hold buttons, ticked
// through the world as a player would press them.
#include <gtest/gtest.h>

#include "bike/bike_input_provider.hpp"
#include "bike/rivlo_bike_controller.hpp"
#include "bike/ui_button_rivlo.hpp"
#include "bike_test_world.hpp"
#include "engine/input/input.hpp"

namespace rivlo {
namespace {

using engine::KeyCode;
using engine::PointerAction;
using testing::BikeTestWorld;

// A bike, its provider with the default keys, and six on-screen buttons.
constexpr const char* kRidingScene = R"({
  "objects": [
    {"name": "Bike", "components": [{"type": "RivloBikeController"}]},
    {"name": "Controls", "components": [{"type": "BikeInputProvider", "fields": {
      "rivloBikeController": "Bike",
      "AccelerateKey": "W", "ReverseKey": "S", "HandBrakeKey": "Space",
      "SteeringLeftKey": "A", "SteeringRightKey": "D", "WheelieKey": "LeftShift",
      "AccelerateButton": "UI/Gas", "ReverseButton": "UI/Back", "HandBrakeButton": "UI/Brake",
      "SteeringLeftButton": "UI/Left", "SteeringRightButton": "UI/Right", "WheelieButton": "UI/Wheelie"
    }}]},
    {"name": "UI", "children": [
      {"name": "Gas", "components": [{"type": "UiButton_Rivlo"}]},
      {"name": "Back", "components": [{"type": "UiButton_Rivlo"}]},
      {"name": "Brake", "components": [{"type": "UiButton_Rivlo"}]},
      {"name": "Left", "components": [{"type": "UiButton_Rivlo"}]},
      {"name": "Right", "components": [{"type": "UiButton_Rivlo"}]},
      {"name": "Wheelie", "components": [{"type": "UiButton_Rivlo"}]}
    ]}
  ]
})";

// The order of the fields is the order of every expected value below. Exact comparison of floats
// is fine here because the controls in these tests are either 0 or 1.
struct Controls {
    float accelerate, reverse, handBrake, left, right, wheelie;
    bool operator==(const Controls&) const = default;
};
// Lets a failed EXPECT_EQ print the six values. It has to be in the same namespace as Controls for
// the test library to find it.
std::ostream& operator<<(std::ostream& o, const Controls& c) {
    return o << "{" << c.accelerate << ", " << c.reverse << ", " << c.handBrake << ", " << c.left
             << ", " << c.right << ", " << c.wheelie << "}";
}

struct RidingFixture : ::testing::Test {
    BikeTestWorld t;
    RivloBikeController* bike = nullptr;

    void SetUp() override {
        t.Load(kRidingScene);
        bike = &t.Get<RivloBikeController>("Bike");
    }
    Controls Seen() const {
        const BikeInput& i = bike->bikeInput;
        return {i.Accelerate, i.Reverse, i.HandBrake, i.SteeringLeft, i.SteeringRight, i.Wheelie};
    }
    // This only queues the event. The bike sees it after the next Tick, so events queued together
    // arrive in the same frame.
    void Key(KeyCode key, bool down) { t.world.input().QueueKey(key, down); }
    // The button is looked up by its path and used unchecked, so the path must exist in the loaded
    // scene.
    void Pointer(PointerAction action, const char* button) {
        t.world.input().QueuePointer(action, t.world.Find(button)->handle());
    }
};

TEST_F(RidingFixture, EachDefaultKeyFeedsItsControlWhileHeld) {
    struct Case {
        KeyCode key;
        Controls expected;
    };
    const Case cases[] = {
        {KeyCode::W, {1, 0, 0, 0, 0, 0}},     {KeyCode::S, {0, 1, 0, 0, 0, 0}},
        {KeyCode::Space, {0, 0, 1, 0, 0, 0}}, {KeyCode::A, {0, 0, 0, 1, 0, 0}},
        {KeyCode::D, {0, 0, 0, 0, 1, 0}},     {KeyCode::LeftShift, {0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::KeyCodeName(c.key));
        Key(c.key, true);
        t.Tick();
        EXPECT_EQ(Seen(), c.expected);
        t.Tick(3);
        EXPECT_EQ(Seen(), c.expected) << "held, not only pressed this frame";
        // Releasing the key before the next case keeps a single key down at a time, so every other
        // control must read 0.
        Key(c.key, false);
        t.Tick();
        EXPECT_EQ(Seen(), (Controls{0, 0, 0, 0, 0, 0}));
    }
}

TEST_F(RidingFixture, BothSteeringKeysTogetherReachTheBikeAsBoth) {
    Key(KeyCode::A, true);
    Key(KeyCode::D, true);
    Key(KeyCode::W, true);
    t.Tick();
    // The provider doesn't cancel opposite directions. Whatever reads bikeInput has to cope with
    // left and right both being 1.
    EXPECT_EQ(Seen(), (Controls{1, 0, 0, 1, 1, 0}));
}

TEST_F(RidingFixture, KeyAndButtonTogetherStillGiveOne) {
    Key(KeyCode::W, true);
    Pointer(PointerAction::Down, "UI/Gas");
    t.Tick();
    // Key and button are combined as either-or and not added, so both together give 1 and not 2.
    EXPECT_EQ(bike->bikeInput.Accelerate, 1);
    Key(KeyCode::W, false);
    t.Tick();
    EXPECT_EQ(bike->bikeInput.Accelerate, 1) << "the button still holds it";
    // The key goes down in the same frame in which the button goes up, and the control must not
    // drop to 0 during the handover.
    Key(KeyCode::W, true);
    Pointer(PointerAction::Up, "UI/Gas");
    t.Tick();
    EXPECT_EQ(bike->bikeInput.Accelerate, 1) << "the key still holds it";
    Key(KeyCode::W, false);
    t.Tick();
    EXPECT_EQ(bike->bikeInput.Accelerate, 0);
}

TEST_F(RidingFixture, HoldButtonsArePressedFromPointerDownToPointerUp) {
    auto& wheelie = t.Get<UiButton_Rivlo>("UI/Wheelie");
    int downs = 0, ups = 0;
    // The listeners hold references to the local counters, so the counters must live for as long
    // as the button can raise its events.
    wheelie.onButtonDown.AddListener([&] {
        ++downs;
        EXPECT_TRUE(wheelie.isPressed) << "pressed before the event is raised";
    });
    wheelie.onButtonUp.AddListener([&] {
        ++ups;
        EXPECT_FALSE(wheelie.isPressed) << "released before the event is raised";
    });

    Pointer(PointerAction::Down, "UI/Wheelie");
    Pointer(PointerAction::Down, "UI/Left");
    t.Tick();
    EXPECT_EQ(Seen(), (Controls{0, 0, 0, 1, 0, 1}));
    // No further pointer events are queued here. The button stays pressed from its own state until
    // the pointer goes up, and holding it doesn't raise onButtonDown again, as the counts at the
    // end confirm.
    for (int frame = 0; frame < 5; ++frame) {
        t.Tick();
        EXPECT_EQ(Seen(), (Controls{0, 0, 0, 1, 0, 1})) << "frame " << frame;
    }
    // Only one of the two held buttons is released, so the steering button must keep its own
    // state.
    Pointer(PointerAction::Up, "UI/Wheelie");
    t.Tick();
    EXPECT_EQ(Seen(), (Controls{0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
}

TEST_F(RidingFixture, TheProviderOverwritesOtherInputEveryFrame) {
    // All six values are written each frame, zeros included, so input given from elsewhere is gone
    // after one tick unless the provider is switched off.
    bike->provideInput(1, 1, 1, 1, 1, 1);
    t.Tick();
    EXPECT_EQ(Seen(), (Controls{0, 0, 0, 0, 0, 0}));
}

TEST(BikeInputProvider, RunsBeforeComponentsMadeEarlierInTheSameFrame) {
    // A component of ordinary order, made before the provider, still sees this frame's input.
    struct Reader : engine::Component {
        RivloBikeController* bike = nullptr;
        // Starts at -1, a value no control takes, so a reader that never ran or has no bike can't
        // pass for one that saw 0.
        float seen = -1;
        void OnFrame() override { seen = bike ? bike->bikeInput.Accelerate : -1; }
    };
    BikeTestWorld t;
    // The reader is created before the scene is loaded, so by order of creation alone it would run
    // ahead of the provider and see 0.
    Reader& reader = t.world.CreateObject("Reader").AddComponent<Reader>();
    t.Load(kRidingScene);
    reader.bike = &t.Get<RivloBikeController>("Bike");
    t.world.input().QueueKey(KeyCode::W, true);
    // One tick only: in a second one the reader would see 1 even if it ran first, left over from
    // the frame before.
    t.Tick();
    EXPECT_EQ(reader.seen, 1);
}

TEST(BikeInputProvider, UnassignedKeysAndButtonsNeverReadAsHeld) {
    BikeTestWorld t;
    engine::SceneObject& o = t.world.CreateObject("Bike");
    auto& bike = o.AddComponent<RivloBikeController>();
    auto& provider = o.AddComponent<BikeInputProvider>();
    provider.rivloBikeController = &bike;
    // The keys that setDefaultInput() would assign are all held, along with two others, so a
    // provider that came with default keys would show up here. They stay down for the rest of the
    // test.
    for (KeyCode k : {KeyCode::W, KeyCode::S, KeyCode::Space, KeyCode::A, KeyCode::D,
                      KeyCode::LeftShift, KeyCode::UpArrow, KeyCode::Return})
        t.world.input().QueueKey(k, true);
    t.Tick();
    const BikeInput& in = bike.bikeInput;
    EXPECT_EQ(
        in.Accelerate + in.Reverse + in.HandBrake + in.SteeringLeft + in.SteeringRight + in.Wheelie,
        0);

    // Return has been down since the start and is not pressed again, so the control reads the
    // key's held state and not the moment of pressing.
    provider.WheelieKey = KeyCode::Return;  // any key may be assigned
    t.Tick();
    EXPECT_EQ(in.Wheelie, 1);
    EXPECT_EQ(in.Accelerate, 0);

    // This replaces all six keys, including the one just chosen for the wheelie. The six default
    // keys are still held, so each control reads 1 and the sum is 6.
    provider.setDefaultInput();
    t.Tick();
    EXPECT_EQ(
        in.Accelerate + in.Reverse + in.HandBrake + in.SteeringLeft + in.SteeringRight + in.Wheelie,
        6);
    EXPECT_EQ(provider.WheelieKey, KeyCode::LeftShift);
}

TEST(BikeInputProvider, WithoutABikeItReportsOnceAndPlayGoesOn) {
    BikeTestWorld t;
    t.Load(R"({"objects": [{"name": "Controls", "components": [{"type": "BikeInputProvider"}]}]})");
    t.world.input().QueueKey(KeyCode::W, true);
    // The provider runs in each of the ten frames but must report the missing bike once, naming
    // its own object so that it can be found in the scene.
    t.Tick(10);
    EXPECT_EQ(t.world.log().Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(t.world.log().CountContaining(engine::LogLevel::Error, "Controls"), 1u);
}

}  // namespace
}  // namespace rivlo
