// Trees near the camera are drawn as their meshes, trees beyond the impostor distance as
// crossed quads textured with a picture of the tree, cut to its outline.
#include <memory>

#include "engine/render/gl/builtin_meshes.hpp"
#include "engine/render/tree_impostors.hpp"
#include "engine/scene/template.hpp"
#include "engine/settings/quality_levels.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "gl_fixture.hpp"
#include "tree_tile_fixture.hpp"

namespace engine::gltest {
namespace {

constexpr int kSide = 128;

TEST(TreeImpostors, AFarTreeIsAnImpostorCutToItsOutlineANearOneItsMesh) {
    World world(TestSettings("tree-impostors"));
    world.quality().Set(1);  // Medium: meshes within 100 m, impostors to 400 m
    AddCamera(world, {0, 10, -120}, {0, 0, 0}, 40);
    auto ball = MakeSphereMesh(2, 16, 10);
    // A ball of 1 m 30 m ahead, low on the right; one of 10 m straight ahead, 200 m away.
    TreeInstance nearTree, farTree;
    nearTree.position = {132.0f / 256, 3.0f / 40, 38.0f / 256};
    farTree.position = {128.0f / 256, 10.0f / 40, 208.0f / 256};
    farTree.widthScale = farTree.heightScale = 10;
    AddMagentaTreeTile(world, ball, {256, 40, 256}, {-128, 0, -128}, {nearTree, farTree});
    world.Tick(0.02f);

    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kSide, kSide);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    const FrameStats& stats = renderer->lastFrame();
    EXPECT_EQ(stats.treeTriangles, static_cast<int>(ball->triangles().size() / 3)) << "the near ball as its mesh";
    EXPECT_EQ(stats.impostorTriangles, kImpostorTriangles) << "the far ball as an impostor";

    // 200 m away the 10 m ball spans about 9 pixels either side of the middle: its picture
    // shows in the middle, and the corners of its square quad are cut away.
    const Color32 middle = image.At(kSide / 2, kSide / 2);
    EXPECT_TRUE(IsMagenta(middle)) << Describe(middle);
    const Color32 corner = image.At(kSide / 2 + 7, kSide / 2 - 7);
    EXPECT_FALSE(IsMagenta(corner)) << "outside the ball's outline: " << Describe(corner);
    EXPECT_TRUE(IsSky(corner)) << Describe(corner);
}

}  // namespace
}  // namespace engine::gltest
