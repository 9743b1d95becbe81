// Terrain tiles with more than four textured layers, and holes cut cell by cell where the mesh
// is coarser than the hole map.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/settings/quality_levels.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "gl_fixture.hpp"

namespace engine::gltest {
namespace {

constexpr int kSide = 192;

// A flat picture of one colour, written into the world's asset folder.
std::string SolidTexture(World& world, const char* name, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    FrameImage picture{2, 2, std::vector<std::uint8_t>(16, 255)};
    for (std::size_t i = 0; i < 16; i += 4) {
        picture.rgba[i] = r;
        picture.rgba[i + 1] = g;
        picture.rgba[i + 2] = b;
    }
    std::filesystem::create_directories(world.assets().Resolve("textures"));
    const std::string file = std::string("textures/") + name + ".png";
    std::string error;
    EXPECT_TRUE(WritePng(picture, world.assets().Resolve(file), error)) << error;
    return file;
}

TEST(TerrainLayerTextures, EveryLayerOfTheTileIsDrawnFromItsTexture) {
    // Six layers on a 64 m tile seen from straight above; the fifth and sixth live in the second
    // alpha map. Three stripes across x: the sixth layer, the first, the fifth.
    World world(TestSettings("terrain-six-layers"));
    AddCamera(world, {0, 60, 0}, {90, 0, 0});
    auto data = std::make_shared<TerrainData>();
    data->size = {64, 20, 64};
    data->heightmapResolution = 33;
    data->alphamapResolution = 48;
    const struct {
        const char* name;
        std::uint8_t r, g, b;
    } colours[] = {{"red", 230, 20, 20}, {"green", 20, 230, 20}, {"blue", 20, 20, 230},
                   {"yellow", 230, 230, 20}, {"magenta", 230, 20, 230}, {"cyan", 20, 230, 230}};
    for (const auto& c : colours) {
        auto layer = std::make_shared<TerrainLayer>();
        layer->name = c.name;
        layer->texture = SolidTexture(world, c.name, c.r, c.g, c.b);
        data->layers.push_back(layer);
    }
    SceneObject& o = world.CreateObject("Tile");
    o.transform().SetPosition({-32, 0, -32});
    o.AddComponent<TerrainTile>(data);
    world.Tick(0.02f);
    ASSERT_TRUE(data->prepared());
    ASSERT_EQ(data->alphamapTextureCount(), 2);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const int layer = x < 16 ? 5 : x < 32 ? 0 : 4;
            for (int l = 0; l < 6; ++l) data->SetAlpha(x, y, l, l == layer ? 1.0f : 0.0f);
        }
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kSide, kSide);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    // The tile spans about 100 of the 192 pixels across the middle.
    const Color32 west = image.At(kSide / 2 - 35, kSide / 2), middle = image.At(kSide / 2, kSide / 2),
                  east = image.At(kSide / 2 + 35, kSide / 2);
    EXPECT_TRUE(west.g > west.r + 80 && west.b > west.r + 80) << "the sixth layer, cyan: " << Describe(west);
    EXPECT_TRUE(middle.r > middle.g + 80 && middle.r > middle.b + 80) << "the first layer, red: " << Describe(middle);
    EXPECT_TRUE(east.r > east.g + 80 && east.b > east.g + 80) << "the fifth layer, magenta: " << Describe(east);
    EXPECT_EQ(world.log().Count(LogLevel::Error), 0);
}

TEST(TerrainLayerTextures, AHoleIsCutExactlyWhereItsCellIs) {
    // 256 one-metre cells a side drawn at most 128 cells a side: the mesh's cells are 2 m, and
    // the hole is the single 1 m cell under the camera, its neighbours in the same mesh cell solid.
    World world(TestSettings("terrain-one-cell-hole"));
    world.quality().Set(world.quality().count() - 1);
    AddCamera(world, {0, 12, 0}, {90, 0, 0});
    auto data = std::make_shared<TerrainData>();
    data->size = {256, 20, 256};
    data->heightmapResolution = 257;
    auto red = std::make_shared<TerrainLayer>();
    red->color = Color{0.8f, 0.1f, 0.1f};
    data->layers = {red};
    SceneObject& o = world.CreateObject("Tile");
    o.transform().SetPosition({-128.5f, 0, -128.5f});  // cell 128 is centred on the origin
    o.AddComponent<TerrainTile>(data);
    world.Tick(0.02f);
    ASSERT_TRUE(data->prepared());
    const bool solid[1] = {false};
    data->SetHoles(128, 128, 1, 1, std::span<const bool>(solid, 1));
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kSide, kSide);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    // About 14 pixels a metre at the ground.
    const Color32 hole = image.At(kSide / 2, kSide / 2);
    EXPECT_FALSE(IsReddish(hole)) << "no ground in the hole: " << Describe(hole);
    for (const auto& [dx, dy] : {std::pair{14, 0}, {-14, 0}, {0, 14}, {0, -14}}) {
        const Color32 beside = image.At(kSide / 2 + dx, kSide / 2 + dy);
        EXPECT_TRUE(IsReddish(beside)) << "the next cell is ground (" << dx << ", " << dy << "): " << Describe(beside);
    }
}

}  // namespace
}  // namespace engine::gltest
