// Layout of UI rectangles and the search for the element under a screen point.
#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_hit_test.hpp"
#include "engine/ui/ui_screen.hpp"
#include "ui_scene.hpp"

namespace engine {
namespace {

// One set of RectTransform fields and the rectangle they must give, written as lower corner and
// then size.
struct LayoutCase {
    const char* what;
    Vector2 anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot;
    Rect expected;  // inside a parent at (100, 50) of size 400 x 200
};

// The size is the anchors' span plus sizeDelta, and the pivot is the point of the box that sits on
// the anchor. For the centred box the anchor point is (300, 150), and taking off half of 100 x 40
// gives (250, 130). A negative size is cut to 0 before the pivot is applied: width -10 leaves x at
// 300, not 305.
TEST(RectTransform, ResolvesAnchorsPivotAndSize) {
    // clang-format off
    const LayoutCase cases[] = {
        {"centred box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {0.5f, 0.5f}, {{250, 130}, {100, 40}}},
        {"offset from the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {100, 40}, {0.5f, 0.5f}, {{260, 110}, {100, 40}}},
        {"bottom-left corner, pivot at its corner", {0, 0}, {0, 0}, {5, 5}, {50, 50}, {0, 0}, {{105, 55}, {50, 50}}},
        {"top-right corner, pivot at its corner", {1, 1}, {1, 1}, {0, 0}, {50, 50}, {1, 1}, {{450, 200}, {50, 50}}},
        {"stretched with a 10 px margin", {0, 0}, {1, 1}, {0, 0}, {-20, -20}, {0.5f, 0.5f}, {{110, 60}, {380, 180}}},
        {"stretched across the bottom half", {0, 0}, {1, 0.5f}, {0, 0}, {0, 0}, {0.5f, 0.5f}, {{100, 50}, {400, 100}}},
        {"negative size becomes empty", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-10, 20}, {0.5f, 0.5f}, {{300, 140}, {0, 20}}},
    };
    // clang-format on
    for (const LayoutCase& c : cases) {
        World world(ui_test::TestSettings());
        RectTransform& rt = world.CreateObject("R").AddComponent<RectTransform>();
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.anchoredPosition = c.anchoredPosition;
        rt.sizeDelta = c.sizeDelta;
        rt.pivot = c.pivot;
        // The parent rectangle is passed in directly, so the arithmetic is tested without a
        // canvas.
        EXPECT_EQ(rt.Resolve({{100, 50}, {400, 200}}), c.expected) << c.what;
    }
}

TEST(Canvas, ScalesToTheScreen) {
    World world(ui_test::TestSettings());
    Canvas& canvas = world.CreateObject("C").AddComponent<Canvas>();
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1.0f) << "no screen size: the reference resolution";
    canvas.SetScreenSize({960, 540});
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 0.5f);
    canvas.SetScreenSize({2400, 1080});  // wider screen: width ratio 1.25, height ratio 1
    // 1 follows the height ratio, 1080 / 1080 = 1, and 0 the width ratio, 2400 / 1920 = 1.25.
    // Values between blend the ratios by powers, so 0.5 gives the square root of 1.25, about
    // 1.118, and not the plain average 1.125.
    canvas.matchWidthOrHeight = 1;
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1.0f);
    EXPECT_EQ(canvas.rect(), (Rect{{0, 0}, {2400, 1080}}));
    canvas.matchWidthOrHeight = 0;
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1.25f);
    canvas.matchWidthOrHeight = 0.5f;
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), std::sqrt(1.25f));
}

// Two canvases: "Back" (sorting order 0) with a full-screen button and, on top of it, a panel
// with a button inside; "Front" (sorting order 1) with a small button at the top-right.
class Layers : public ::testing::Test {
protected:
    // With anchors and pivot all at zero, `box` is measured from the parent's lower-left corner,
    // in canvas units.
    SceneObject& Element(const char* name, SceneObject& parent, Rect box) {
        SceneObject& o = world.CreateObject(name, &parent.transform());
        RectTransform& rt = o.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
        rt.anchoredPosition = box.min;
        rt.sizeDelta = box.size;
        return o;
    }
    void SetUp() override {
        // Front is made before Back, so it owes its place on top to sortingOrder and not to being
        // created later.
        SceneObject& front = world.CreateObject("Front");
        front.AddComponent<Canvas>().sortingOrder = 1;
        SceneObject& back = world.CreateObject("Back");
        back.AddComponent<Canvas>();
        full = &Element("Full", back, {{0, 0}, {1920, 1080}});
        full->AddComponent<Image>();
        full->AddComponent<Button>();
        // Panel comes after Full under the same parent, which puts it on top. It has an Image but
        // no Button, so it catches the pointer without being an element that answers it.
        panel = &Element("Panel", back, {{100, 100}, {400, 400}});
        panel->AddComponent<Image>();
        inner = &Element("Inner", *panel, {{50, 50}, {100, 100}});  // 150..250 on screen
        inner->AddComponent<Button>();
        SceneObject& label = Element("Label", *inner, {{0, 0}, {100, 100}});
        label.AddComponent<Text>().text = "OK";
        corner = &Element("Corner", front, {{1820, 980}, {100, 100}});
        corner->AddComponent<Image>();
        corner->AddComponent<Button>();
    }
    World world{ui_test::TestSettings()};
    SceneObject *full = nullptr, *panel = nullptr, *inner = nullptr, *corner = nullptr;
};

TEST_F(Layers, TheTopMostElementThatCatchesThePointerWins) {
    EXPECT_EQ(UiElementAt(world, {50, 50}), full);
    EXPECT_EQ(UiElementAt(world, {200, 200}), inner)
        << "the label passes the pointer to its button";
    EXPECT_EQ(UiElementAt(world, {400, 400}), nullptr) << "the panel blocks the button beneath it";
    EXPECT_EQ(UiElementAt(world, {1900, 1000}), corner) << "the higher canvas is on top";
    EXPECT_EQ(UiElementAt(world, {-5, 50}), nullptr) << "off the screen";

    panel->SetActive(false);
    // Hiding the panel hides Inner and its label too, so the point falls through to the
    // full-screen button.
    EXPECT_EQ(UiElementAt(world, {200, 200}), full) << "hidden elements take no part";
    panel->SetActive(true);
    panel->GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(UiElementAt(world, {400, 400}), full)
        << "a panel that does not catch the pointer lets it through";
    world.Find("Front")->GetComponent<Canvas>()->SetEnabled(false);
    // (1900, 1000) also lies inside Full, which is 1920 x 1080, so that button is next in line
    // once Front is out.
    EXPECT_EQ(UiElementAt(world, {1900, 1000}), full) << "a disabled canvas takes no part";
}

TEST_F(Layers, ScreenPointsFollowTheCanvasScale) {
    // The scale becomes 0.5 and screen points are divided by it: (950, 530) is (1900, 1060) in
    // canvas units, inside Corner.
    world.system<UiScreen>().size = {960, 540};  // a window at half the reference resolution
    EXPECT_EQ(UiElementAt(world, {100, 100}), inner) << "(200, 200) in canvas units";
    EXPECT_EQ(UiElementAt(world, {950, 530}), corner);
    Rect r;
    ASSERT_TRUE(ScreenRectOf(*inner, r));
    // Back in screen pixels: Inner's 150..250 in canvas units, halved, is 75..125.
    EXPECT_EQ(r, (Rect{{75, 75}, {50, 50}}));
    // With its own size Back returns to scale 1, so (200, 200) is on Inner again. At the window's
    // scale the same point would be (400, 400), on the bare panel.
    world.Find("Back")->GetComponent<Canvas>()->SetScreenSize({1920, 1080});
    EXPECT_EQ(UiElementAt(world, {200, 200}), inner) << "a canvas's own size overrides the screen";
}

TEST_F(Layers, ANestedCanvasIsAContainerThatCanBeSwitchedOff) {
    SceneObject& popup = Element("Popup", *world.Find("Back"), {{1000, 0}, {500, 500}});
    Canvas& nested = popup.AddComponent<Canvas>();
    nested.sortingOrder = 5;  // only the outermost canvas's order counts
    SceneObject& ok = Element("Ok", popup, {{10, 10}, {100, 100}});
    ok.AddComponent<Button>();
    EXPECT_EQ(UiElementAt(world, {1050, 50}), &ok);
    Rect r;
    ASSERT_TRUE(CanvasRectOf(ok, r));
    // The result is in the outermost canvas's units: Popup's corner (1000, 0) plus Ok's offset
    // (10, 10).
    EXPECT_EQ(r, (Rect{{1010, 10}, {100, 100}}));
    nested.SetEnabled(false);
    // Switching off the nested canvas removes what it contains from the search, while Back, the
    // canvas around it, still takes part.
    EXPECT_EQ(UiElementAt(world, {1050, 50}), full);
}

}  // namespace
}  // namespace engine
