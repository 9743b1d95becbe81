// A tile's trees are drawn by the renderer from the tile's own list, as far as the quality
// level's tree distance reaches.
#include <memory>

#include "engine/render/gl/builtin_meshes.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/template.hpp"
#include "engine/settings/quality_levels.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "gl_fixture.hpp"
#include "tree_tile_fixture.hpp"

namespace engine::gltest {
namespace {

constexpr int kSide = 96;

// Seen from `height` straight above the middle of a grey 64 m tile holding one magenta "tree"
// (a 12 m cube) in its middle: whether the middle of the picture is the tree's.
bool TreeSeenFrom(float height, bool lowestQuality) {
    World world(TestSettings("terrain-trees"));
    world.quality().Set(lowestQuality ? 0 : world.quality().count() - 1);
    AddCamera(world, {0, height, 0}, {90, 0, 0}, 20);
    TreeInstance t;
    t.position = {0.5f, 0, 0.5f};
    AddMagentaTreeTile(world, MakeCubeMesh(12), {64, 20, 64}, {-32, 0, -32}, {t});
    world.Tick(0.02f);
    std::string why;
    auto renderer = MakeRenderer(kSide, kSide, why);
    if (!renderer) {
        ADD_FAILURE() << "no renderer: " << why;
        return false;
    }
    FrameImage image;
    std::string error;
    EXPECT_TRUE(renderer->Render(world, error)) << error;
    EXPECT_TRUE(renderer->ReadPixels(image, error)) << error;
    const Color32 c = image.At(kSide / 2, kSide / 2);
    return IsMagenta(c);
}

TEST(TerrainTrees, ATilesTreesAreDrawnWithinTheTreeDistanceOfItsQuality) {
    std::string why;
    if (!MakeRenderer(8, 8, why)) GTEST_SKIP() << why;
    EXPECT_TRUE(TreeSeenFrom(100, true)) << "100 m away: within the lowest quality's 150 m";
    EXPECT_TRUE(TreeSeenFrom(500, false)) << "500 m away: within the highest quality's 600 m";
    // Past 600 m the ground is still drawn (1000 m at the highest quality), the trees are not.
    EXPECT_FALSE(TreeSeenFrom(700, false)) << "700 m away";
}

}  // namespace
}  // namespace engine::gltest
