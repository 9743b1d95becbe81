// The UI drawn over the view: images where their rectangles say, text labels with the font,
// canvases in sorting order.
#include "gl_fixture.hpp"

#include <unistd.h>

#include <cstdio>

#include "engine/ads/ad_service.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace engine::gltest {
namespace {

// Lays out canvases, draws them over a 200 x 100 picture and reads back pixels and the frame's
// quad count. The fixture's canvas has a reference of 400 x 200, so two canvas units make one
// pixel. Tests add elements to it, tick the world, then render, and most of the checks rely on UI
// colours reaching the picture unshaded, which allows exact comparison. Canvas y grows upwards
// while picture rows grow downwards, so a row is turned over with kH - 1 - y wherever the height
// matters.
constexpr int kW = 200, kH = 100;

struct UiScene : ::testing::Test {
    World world{TestSettings("ui")};
    Canvas* canvas = nullptr;
    void SetUp() override {
        AddCamera(world, {0, 1, -6}, {0, 0, 0});
        SceneObject& c = world.CreateObject("Canvas");
        canvas = &c.AddComponent<Canvas>();
        canvas->referenceResolution = {400, 200};  // half the reference: scale factor 0.5
    }
    // An element anchored at the bottom-left corner, in canvas units.
    SceneObject& AddElement(const char* name, Vector2 min, Vector2 size, Transform* parent = nullptr) {
        // Without a parent the element hangs directly under the fixture's canvas; with one, its
        // position counts from the parent's bottom-left corner.
        SceneObject& o = world.CreateObject(name, parent ? parent : &canvas->transform());
        auto& rt = o.AddComponent<RectTransform>();
        // With both anchors on one point sizeDelta is the whole size, and with the pivot at zero
        // anchoredPosition is the element's own bottom-left corner.
        rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
        rt.anchoredPosition = min;
        rt.sizeDelta = size;
        return o;
    }
};

TEST_F(UiScene, AnImageFillsItsScreenRectangle) {
    SceneObject& o = AddElement("Panel", {40, 40}, {80, 60});  // screen pixels 20..60 x 20..50 from the bottom
    o.AddComponent<Image>().color = Color{0, 0, 1, 1};
    world.Tick(0.02f);
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kW, kH);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    const auto at = [&](int x, int yFromBottom) { return image.At(x, kH - 1 - yFromBottom); };
    EXPECT_EQ(at(40, 35), (Color32{0, 0, 255, 255})) << Describe(at(40, 35));
    // This probe and the next lie just inside two opposite corners, and the three after them about
    // two pixels outside the edges, so a wrong scale or a flipped y shows up.
    EXPECT_EQ(at(21, 21), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(at(58, 48), (Color32{0, 0, 255, 255}));
    EXPECT_NE(at(18, 35), (Color32{0, 0, 255, 255})) << "left of it";
    EXPECT_NE(at(40, 52), (Color32{0, 0, 255, 255})) << "above it";
    EXPECT_NE(at(62, 35), (Color32{0, 0, 255, 255})) << "right of it";
    EXPECT_EQ(renderer->lastFrame().uiQuads, 1);
}

TEST_F(UiScene, LaterElementsAndHigherCanvasesDrawOnTop) {
    AddElement("Under", {0, 0}, {200, 200}).AddComponent<Image>().color = Color{1, 0, 0, 1};
    AddElement("Over", {0, 0}, {100, 100}).AddComponent<Image>().color = Color{0, 1, 0, 1};
    SceneObject& top = world.CreateObject("Top");
    Canvas& topCanvas = top.AddComponent<Canvas>();
    topCanvas.referenceResolution = {400, 200};
    topCanvas.sortingOrder = 5;
    canvas->sortingOrder = 0;
    // Created first in the hierarchy but sorted above the other canvas.
    world.CreateObject("Front", &top.transform());
    // Front is 40 units wide, 20 pixels, inside Over's 50 and Under's 100. Each probe below
    // therefore lands where one more layer is stacked: 80 on Under alone, 30 on Over, 10 on Front.
    auto& rt = world.Find("Top/Front")->AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
    rt.sizeDelta = {40, 40};
    world.Find("Top/Front")->AddComponent<Image>().color = Color{1, 1, 1, 1};
    world.Tick(0.02f);
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kW, kH);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    const auto at = [&](int x, int yFromBottom) { return image.At(x, kH - 1 - yFromBottom); };
    EXPECT_EQ(at(80, 80), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(at(30, 30), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(at(10, 10), (Color32{255, 255, 255, 255}));
}

TEST_F(UiScene, InactiveElementsAndTheirChildrenAreNotDrawn) {
    SceneObject& panel = AddElement("Panel", {0, 0}, {200, 200});
    panel.AddComponent<Image>().color = Color{1, 0, 0, 1};
    AddElement("Child", {0, 0}, {50, 50}, &panel.transform()).AddComponent<Image>().color = Color{0, 1, 0, 1};
    // Only the panel is switched off. The child keeps its own active flag, so a quad count of zero
    // shows that the parent's state reaches it.
    panel.SetActive(false);
    world.Tick(0.02f);
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kW, kH);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    EXPECT_EQ(renderer->lastFrame().uiQuads, 0);
    // The panel would have covered the left 100 pixels over the full height, so this one would be
    // red if it were drawn.
    EXPECT_TRUE(IsSky(image.At(10, 10)));
}

TEST_F(UiScene, TextLabelsDrawGlyphsInsideTheirRectangle) {
    // The black backdrop fills the whole picture, so that bright sky is not counted as glyph
    // pixels outside the label.
    SceneObject& back = AddElement("Back", {0, 0}, {400, 200});
    back.AddComponent<Image>().color = Color{0, 0, 0, 1};
    SceneObject& label = AddElement("Label", {20, 100}, {360, 80});  // screen 10..190 x 50..90
    Text& text = label.AddComponent<Text>();
    text.text = "Quality: High\nNext: Low";
    // 30 units are 15 pixels at this scale, so both lines fit into the label's 40 pixels of
    // height.
    text.fontSize = 30;
    text.color = Color{1, 1, 1, 1};
    text.alignment = TextAnchor::UpperLeft;
    world.Tick(0.02f);
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kW, kH);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    int inside = 0, outside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int fromBottom = kH - 1 - y;
            const bool bright = image.At(x, y).r > 128;
            const bool inRect = x >= 10 && x <= 190 && fromBottom >= 50 && fromBottom <= 90;
            (inRect ? inside : outside) += bright;
        }
    EXPECT_GT(inside, 60) << "glyph pixels inside the label";
    EXPECT_EQ(outside, 0);
    // The two lines hold 20 characters besides spaces and the line break; with the backdrop that
    // is about 21 quads when each glyph has its own, so 15 leaves some room.
    EXPECT_GT(renderer->lastFrame().uiQuads, 15);
}

}  // namespace
}  // namespace engine::gltest

namespace engine::gltest {
namespace {

TEST_F(UiScene, AShowingAdvertCoversTheScreenAboveEveryCanvas) {
    AddElement("Panel", {0, 0}, {400, 200}).AddComponent<Image>().color = Color{1, 0, 0, 1};
    world.Tick(0.02f);
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kW, kH);
    AdService& ads = world.system<AdService>();
    // Initialize, Load and Show run in this order, and the advert must be showing without a tick
    // in between, since the frame is drawn straight away.
    ads.Initialize();
    ads.Load("test-interstitial");
    ads.Show("test-interstitial");
    ASSERT_TRUE(ads.showing());
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    // The card's pixel needs high blue as well as red, which the pure red canvas beneath could not
    // give.
    const Color32 edge = image.At(5, 5), card = image.At(kW / 4 + 3, kH / 2);
    EXPECT_LT(edge.r, 40) << "the dark panel hides the red canvas: " << Describe(edge);
    EXPECT_GT(card.r, 200) << Describe(card);
    EXPECT_GT(card.b, 200) << Describe(card);
    // Once the advert has run its time the game shows again.
    for (int i = 0; i < 200 && ads.showing(); ++i) world.Tick(0.05f);
    ASSERT_FALSE(ads.showing());
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    EXPECT_EQ(image.At(5, 5), (Color32{255, 0, 0, 255}));
}

}  // namespace
}  // namespace engine::gltest

namespace engine::gltest {
namespace {

TEST_F(UiScene, SpritesAreReadFromTheirFilesAndAMissingOneDrawsItsColour) {
    // A 2 x 1 picture: red on the left, green on the right.
    FrameImage picture{2, 1, {255, 0, 0, 255, 0, 255, 0, 255}};
    std::filesystem::create_directories(world.assets().Resolve("textures"));
    const std::string file = world.assets().Resolve("textures/sprite.png").string();
    std::string error;
    ASSERT_TRUE(WritePng(picture, file, error)) << error;
    // The sprite covers the left 100 pixels and the missing one the right 100. The probes at 10
    // and 90 keep away from column 50, where the two texels meet and filtering could mix red with
    // green.
    AddElement("Sprite", {0, 0}, {200, 200}).AddComponent<Image>().sprite = "textures/sprite.png";
    Image& missing = AddElement("Missing", {200, 0}, {200, 200}).AddComponent<Image>();
    missing.sprite = "textures/none.png";
    missing.color = Color{0, 0, 1, 1};
    world.Tick(0.02f);
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kW, kH);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    std::remove(file.c_str());
    const Color32 left = image.At(10, kH - 20), right = image.At(90, kH - 20);
    EXPECT_GT(left.r, 200) << Describe(left);
    EXPECT_LT(left.g, 60) << Describe(left);
    EXPECT_GT(right.g, 200) << Describe(right);
    EXPECT_EQ(image.At(150, kH - 20), (Color32{0, 0, 255, 255})) << "missing sprite: the plain colour";
    bool logged = false;
    // Once a matching entry is found the flag stays true, so the message may stand anywhere in the
    // log.
    for (const auto& e : world.log().entries()) logged = logged || e.text.find("textures/none.png") != std::string::npos;
    EXPECT_TRUE(logged) << "the missing file is named in the log";
}

TEST_F(UiScene, AResizedTargetLaysTheUiOutForItsNewSize) {
    // Anchored to the top-right corner, 40 x 40 canvas units.
    SceneObject& o = world.CreateObject("Corner", &canvas->transform());
    auto& rt = o.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {1, 1};
    rt.sizeDelta = {40, 40};
    o.AddComponent<Image>().color = Color{0, 1, 0, 1};
    world.Tick(0.02f);
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kW, kH);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    EXPECT_EQ(image.At(kW - 3, 2), (Color32{0, 255, 0, 255}));
    // The scale grows from 0.5 to 300 / 400 = 0.75, making the square 30 pixels wide, from column
    // 270 to 300. No tick follows, so the layout has to pick up the new size while rendering.
    renderer->SetTargetSize(300, 150);
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    // The size is asserted first because column 297 does not exist in a picture of the old width.
    ASSERT_EQ(image.width, 300);
    ASSERT_EQ(image.height, 150);
    EXPECT_EQ(image.At(297, 2), (Color32{0, 255, 0, 255}));
    EXPECT_NE(image.At(kW - 3, 2), (Color32{0, 255, 0, 255})) << "no longer at the old corner";
}

}  // namespace
}  // namespace engine::gltest
