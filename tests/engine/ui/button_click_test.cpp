// Clicks and slider changes wired in a scene file reach the public operations they name, and
// the pointer reaches the element under it.
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input.hpp"
#include "engine/scene/type_registry.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_pointer_router.hpp"
#include "ui_scene.hpp"

namespace engine {
namespace {

using ui_test::LoadLive;
using ui_test::TestSettings;

// A game-side component whose operations the scene's events call.
struct Player : Component {
    static constexpr const char* kTypeName = "Player";
    int nextCalls = 0;
    float volume = -1;
    void Next() { ++nextCalls; }
    void SetVolume(float v) { volume = v; }
    static void Reflect(Reflector<Player>& r) {
        r.Operation("Next", &Player::Next).Operation("SetVolume", &Player::SetVolume);
    }
};

// A hold button: pressed between its pointer-down and pointer-up.
struct HoldButton : Component, PointerHandler {
    static constexpr const char* kTypeName = "HoldButton";
    bool isPressed = false;
    std::vector<std::string> seen;
    void OnPointerDown(const PointerEvent&) override { isPressed = true, seen.push_back("down"); }
    void OnPointerUp(const PointerEvent&) override { isPressed = false, seen.push_back("up"); }
    void OnPointerClick(const PointerEvent&) override { seen.push_back("click"); }
};

// A 1920x1080 canvas with a "Next" button (a labelled 200x100 box at the centre), a volume
// slider and a hold button at the bottom-left corner.
const char* kScene = R"({
  "objects": [
    {"name": "Music", "components": [{"type": "Player"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Next", "components": [
          {"type": "RectTransform", "fields": {"sizeDelta": [200, 100]}},
          {"type": "Image", "fields": {"color": [0, 1, 0, 1]}},
          {"type": "Button", "fields": {"onClick": [
              {"object": "Music", "component": "Player", "operation": "Next"}]}}],
        "children": [
          {"name": "Label", "components": [
              {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
              {"type": "Text", "fields": {"text": "Next", "alignment": "MiddleCenter"}}]}]},
      {"name": "Volume", "components": [
          {"type": "Slider", "fields": {"value": 3, "onValueChanged": [
              {"object": "Music", "component": "Player", "operation": "SetVolume"}]}}]},
      {"name": "Hold", "components": [
          {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                               "sizeDelta": [150, 150]}},
          {"type": "Image"},
          {"type": "HoldButton"}]}
    ]}
  ]
})";

class UiScene : public ::testing::Test {
protected:
    void SetUp() override {
        world.types().Register<Player>();
        world.types().Register<HoldButton>();
        ASSERT_EQ(LoadLive(world, kScene), "");
        player = world.Find("Music")->GetComponent<Player>();
        button = world.Find("Canvas/Next")->GetComponent<Button>();
        slider = world.Find("Canvas/Volume")->GetComponent<Slider>();
        hold = world.Find("Canvas/Hold")->GetComponent<HoldButton>();
        ASSERT_TRUE(player && button && slider && hold);
        world.Tick(0.02f);
    }
    void Tap(Vector2 down, Vector2 up) {
        router().PointerDown(down);
        router().PointerUp(up);
        world.Tick(0.02f);
    }
    UiPointerRouter& router() { return world.system<UiPointerRouter>(); }

    World world{TestSettings()};
    Player* player = nullptr;
    Button* button = nullptr;
    Slider* slider = nullptr;
    HoldButton* hold = nullptr;
};

TEST_F(UiScene, ClickOnTheButtonCallsTheSceneListenerAndCodeListeners) {
    int codeCalls = 0;
    button->onClick.AddListener([&] { ++codeCalls; });

    Tap({960, 540}, {1000, 560});  // on the label, which passes the pointer to its button
    EXPECT_EQ(player->nextCalls, 1);
    EXPECT_EQ(codeCalls, 1);

    Tap({960, 540}, {1500, 900});  // released away from the button: no click
    Tap({1500, 900}, {960, 540});  // pressed on empty canvas: nothing to release onto
    EXPECT_EQ(player->nextCalls, 1);

    button->interactable = false;
    Tap({960, 540}, {960, 540});
    EXPECT_EQ(player->nextCalls, 1) << "a button that is not interactable ignores clicks";

    button->interactable = true;
    button->sceneObject().SetActive(false);
    Tap({960, 540}, {960, 540});
    EXPECT_EQ(player->nextCalls, 1) << "a hidden button is never hit";
    EXPECT_EQ(codeCalls, 1);
}

TEST_F(UiScene, ScriptedClickQueuedOnTheObjectFiresToo) {
    world.input().QueuePointer(PointerAction::Click, button->sceneObject().handle());
    world.Tick(0.02f);
    EXPECT_EQ(player->nextCalls, 1);
}

TEST_F(UiScene, PointerDownAndUpReachTheElementUnderThem) {
    EXPECT_EQ(router().PointerDown({20, 30}), &hold->sceneObject());
    EXPECT_FALSE(hold->isPressed) << "delivered with the next frame";
    world.Tick(0.02f);
    EXPECT_TRUE(hold->isPressed);
    world.Tick(0.02f);
    EXPECT_TRUE(hold->isPressed) << "held across frames";

    router().PointerUp({800, 800});  // released elsewhere: up still goes to the pressed element
    world.Tick(0.02f);
    EXPECT_FALSE(hold->isPressed);
    EXPECT_EQ(hold->seen, (std::vector<std::string>{"down", "up"}));

    // Two fingers: one on the hold button, one on the Next button, released in turn.
    router().PointerDown({20, 30}, 1);
    router().PointerDown({960, 540}, 2);
    router().PointerUp({960, 540}, 2);
    world.Tick(0.02f);
    EXPECT_TRUE(hold->isPressed);
    EXPECT_EQ(player->nextCalls, 1);
    router().PointerUp({20, 30}, 1);
    world.Tick(0.02f);
    EXPECT_FALSE(hold->isPressed);
}

TEST_F(UiScene, SliderValueFromTheFileIsClampedAndChangesReachTheSceneListener) {
    EXPECT_EQ(slider->value(), 1.0f) << "3 from the file, clamped to the 0..1 range";
    EXPECT_EQ(player->volume, -1) << "loading raises no event";

    slider->SetValue(0.5f);
    EXPECT_EQ(player->volume, 0.5f) << "the event's value reaches the float operation";
    player->volume = -1;
    slider->SetValue(0.5f);
    EXPECT_EQ(player->volume, -1) << "an unchanged value raises nothing";
}

}  // namespace
}  // namespace engine
