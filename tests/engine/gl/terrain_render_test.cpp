// Terrain tiles drawn from their height maps: the layer colours where the alpha maps paint
// them, holes cut through, and repaints and height edits showing on the next frame.
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "engine/terrain/terrain_tile.hpp"
#include "gl_fixture.hpp"

namespace engine::gltest {
namespace {

// Draws a 64 m tile from straight above and reads single pixels to tell which terrain data reached
// the picture. The fixture builds world, camera and tile and ticks once; its tests then change
// that tile's TerrainData through data(), render, and compare colour channels with each other by a
// margin instead of expecting exact values. Some edits come before the renderer is made and others
// between its frames, so both first use and updates are exercised. One separate scene looks level
// across a larger tile.
constexpr int kSide = 128;

struct TerrainBelow : ::testing::Test {
    World world{TestSettings("terrain")};
    TerrainTile* tile = nullptr;
    void SetUp() override {
        // A 64 m tile centred under a camera that looks straight down from 40 m.
        AddCamera(world, {0, 40, 0}, {90, 0, 0});
        auto data = std::make_shared<TerrainData>();
        data->size = {64, 20, 64};
        data->heightmapResolution = 33;
        data->alphamapResolution = 32;
        auto red = std::make_shared<TerrainLayer>();
        red->color = Color{0.8f, 0.1f, 0.1f};
        auto blue = std::make_shared<TerrainLayer>();
        blue->color = Color{0.1f, 0.1f, 0.8f};
        data->layers = {red, blue};
        SceneObject& o = world.CreateObject("Tile");
        o.transform().SetPosition({-32, 0, -32});
        tile = &o.AddComponent<TerrainTile>(data);
        world.Tick(0.02f);
        // A failed ASSERT in SetUp keeps the test body from running, so no test edits data that is
        // not prepared.
        ASSERT_TRUE(data->prepared());
    }
    TerrainData& data() { return *tile->terrainData; }
    // Right half (+x) painted with the second layer.
    void PaintRightHalfBlue() {
        // 32 alpha cells over 64 m are 2 m each, so columns 16 to 31 cover world x from 0 to 32.
        // Each cell's weights go to 0 and 1, a full swap with no mixture of the two layers.
        for (int y = 0; y < 32; ++y)
            for (int x = 16; x < 32; ++x) {
                data().SetAlpha(x, y, 0, 0);
                data().SetAlpha(x, y, 1, 1);
            }
    }
};

TEST_F(TerrainBelow, LayersAreDrawnWhereTheAlphaMapsPaintThem) {
    PaintRightHalfBlue();
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kSide, kSide);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    // Columns 32 and 96 of 128 lie a quarter of the picture in from each side, well clear of the
    // paint boundary in the middle.
    const Color32 left = image.At(kSide / 4, kSide / 2), right = image.At(kSide * 3 / 4, kSide / 2);
    EXPECT_TRUE(left.r > left.b + 60) << "first layer: " << Describe(left);
    EXPECT_TRUE(right.b > right.r + 60) << "second layer: " << Describe(right);
}

TEST_F(TerrainBelow, RepaintsAndHeightEditsShowOnTheNextFrames) {
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kSide, kSide);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    const Color32 before = image.At(kSide * 3 / 4, kSide / 2);
    EXPECT_GT(before.r, before.b + 60) << Describe(before);
    PaintRightHalfBlue();
    // The renderer has already drawn the unpainted tile, so the paint must replace what it showed.
    // Up to 15 frames are allowed for that, and only the last one is checked.
    for (int i = 0; i < 15; ++i) RIVLO_RENDER_OR_SKIP(renderer, world, image);
    const Color32 after = image.At(kSide * 3 / 4, kSide / 2);
    EXPECT_GT(after.b, after.r + 60) << "repainted within 15 frames: " << Describe(after);

    // A box floating 10 m up is buried once the ground rises to 18 m.
    AddShape(world, "Box", MakeCubeMesh(4), Color{0.1f, 0.8f, 0.1f}, {0, 10, 0});
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    EXPECT_TRUE(IsGreenish(image.At(kSide / 2, kSide / 2))) << Describe(image.At(kSide / 2, kSide / 2));
    // A height of 0.9 on a 20 m tile is 18 m: above the box, whose 4 m side around y = 10 ends at
    // 12 m, and still below the camera at 40 m. All 33 x 33 samples are set, so no slope is left.
    std::vector<float> high(static_cast<std::size_t>(33 * 33), 0.9f);
    data().SetHeights(0, 0, 33, 33, high);
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    EXPECT_FALSE(IsGreenish(image.At(kSide / 2, kSide / 2))) << Describe(image.At(kSide / 2, kSide / 2));
}

TEST_F(TerrainBelow, LayerTexturesAreBlendedByTheAlphaMaps) {
    // A magenta picture on the first layer (tinted white); the second layer stays a flat blue.
    FrameImage picture{2, 2, {255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255}};
    std::filesystem::create_directories(world.assets().Resolve("textures"));
    const std::string file = world.assets().Resolve("textures/layer.png").string();
    std::string error;
    ASSERT_TRUE(WritePng(picture, file, error)) << error;
    data().layers[0]->texture = "textures/layer.png";
    // White leaves the picture's own colour unchanged; the layer's former red tint would have
    // suppressed its blue, which the check below needs. All four texels are alike, so filtering
    // and tiling cannot alter the result.
    data().layers[0]->color = Color::White();
    PaintRightHalfBlue();
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kSide, kSide);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    // The file has to stay until the frame is drawn, because the renderer is made after the
    // texture path is set.
    std::remove(file.c_str());
    const Color32 left = image.At(kSide / 4, kSide / 2), right = image.At(kSide * 3 / 4, kSide / 2);
    EXPECT_TRUE(left.r > left.g + 80 && left.b > left.g + 80) << "the texture: " << Describe(left);
    EXPECT_TRUE(right.b > right.r + 60) << "the flat second layer: " << Describe(right);
}

TEST_F(TerrainBelow, HolesAreCut) {
    // A 16 m hole in the middle: the view falls through it to the haze below the horizon.
    bool cells[64];
    for (bool& c : cells) c = false;
    // False marks a cell as cut. 33 height samples make 32 cells of 2 m, so cells 12 to 19 run
    // from 24 to 40 m along the tile, which is -8 to 8 m in the world, right under the camera.
    data().SetHoles(12, 12, 8, 8, std::span<const bool>(cells, 64));
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kSide, kSide);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    const Color32 centre = image.At(kSide / 2, kSide / 2), beside = image.At(kSide / 8, kSide / 2);
    EXPECT_FALSE(centre.r > centre.b + 60) << "no ground in the hole: " << Describe(centre);
    EXPECT_TRUE(beside.r > beside.b + 60) << Describe(beside);
}

}  // namespace
}  // namespace engine::gltest

namespace engine::gltest {
namespace {

TEST(TerrainScene, SkyAboveTheBoxInTheMiddleTerrainBelow) {
    World world(TestSettings("box-terrain"));
    AddCamera(world, {0, 1.5f, -8}, {0, 0, 0});
    AddShape(world, "Box", MakeCubeMesh(1.5f), Color{0.9f, 0.1f, 0.1f}, {0, 1.5f, 0});
    auto data = std::make_shared<TerrainData>();
    data->size = {200, 20, 200};
    data->heightmapResolution = 65;
    auto grass = std::make_shared<TerrainLayer>();
    grass->color = Color{0.2f, 0.65f, 0.2f};
    data->layers = {grass};
    SceneObject& tile = world.CreateObject("Terrain");
    tile.transform().SetPosition({-100, 0, -100});
    tile.AddComponent<TerrainTile>(data);
    world.Tick(0.02f);
    constexpr int kW = 160, kH = 120;
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kW, kH);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    // Row 0 is the top of the picture. The camera looks level, so the top row must be sky and the
    // bottom rows ground, at both sides as well as in the middle.
    for (int x : {2, kW / 2, kW - 3}) EXPECT_TRUE(IsSky(image.At(x, 1))) << Describe(image.At(x, 1));
    EXPECT_TRUE(IsReddish(image.At(kW / 2, kH / 2))) << Describe(image.At(kW / 2, kH / 2));
    for (int x : {5, kW / 2, kW - 6}) EXPECT_TRUE(IsGreenish(image.At(x, kH - 2))) << Describe(image.At(x, kH - 2));
}

}  // namespace
}  // namespace engine::gltest
