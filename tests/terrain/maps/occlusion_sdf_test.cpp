// Occlusion records render distance fields of their tile's current tree mask with its
// neighbours' masks around it, and merge them into the accumulated field when asked.
#include <gtest/gtest.h>

#include "engine/gpu/gpu_device.hpp"
#include "support/terrain_grid.hpp"
#include "support/test_world.hpp"
#include "terrain/core/occlusion_data.hpp"
#include "terrain/core/tile_dictionary.hpp"

using namespace engine;
using namespace rivlo;

TEST(OcclusionSDF, TreeFieldsSeeTheNeighboursAndMergeOnlyWhenAsked) {
    World world(engine::testing::IsolatedWorldSettings());
    world.log().EchoToStderr(false);
    SceneObject& root = world.CreateObject("Terrain");
    const auto tiles = test::AddTileGrid(world, root.transform(), 2, 1, {512, 50, 512}, 513);
    ASSERT_EQ(tiles[0]->right(), tiles[1]);
    GpuDevice& gpu = world.gpu();
    const int inUse = gpu.Pool().InUseCount();
    {
        OcclusionData a(tiles[0], 512), b(tiles[1], 512);
        TileDictionary<OcclusionData*> ods;
        ods[tiles[0]] = &a;
        ods[tiles[1]] = &b;
        a.RenderTreeSDF(tiles[0], ods, true);
        EXPECT_EQ(a.currentTreeSDF, nullptr) << "no current mask, nothing to do";

        const TextureDesc mask{512, 512, TextureFormat::R8, false, false, false};
        a.currentTreeMask = gpu.GetTemporary(mask);
        b.currentTreeMask = gpu.GetTemporary(mask);
        b.currentTreeMask->StoreChannel(10, 256, 0, 1.0f);  // a tree just past the shared border
        a.RenderTreeSDF(tiles[0], ods, false);
        ASSERT_NE(a.currentTreeSDF, nullptr);
        EXPECT_EQ(a.currentTreeSDF->Width(), 307);
        EXPECT_EQ(a.currentTreeSDF->Format(), TextureFormat::R16F);
        EXPECT_EQ(a.treeSDF, nullptr) << "others false leaves the accumulated field";
        // The neighbour's tree sits at combined x = 128 + 512 + 10: field texel about 286.
        EXPECT_LT(a.currentTreeSDF->LoadChannel(286, 153, 0), 2.0f);
        EXPECT_GT(a.currentTreeSDF->LoadChannel(100, 153, 0), 200.0f);

        a.RenderTreeSDF(tiles[0], ods, true);
        ASSERT_NE(a.treeSDF, nullptr);
        EXPECT_EQ(a.treeSDF->Name(), "Geoloom::CombinedTreeSDF");
        EXPECT_EQ(a.treeSDF->LoadChannel(286, 153, 0), a.currentTreeSDF->LoadChannel(286, 153, 0));
        a.RenderTreeSDF(tiles[0], ods, true);
        EXPECT_NE(a.treeSDF, nullptr);
        // Four occlusion masks, two current tree masks, the current and the accumulated field:
        // the fields replaced on the way went back to the pool.
        EXPECT_EQ(gpu.Pool().InUseCount(), inUse + 8);
        a.Dispose();
        b.Dispose();
    }
    EXPECT_EQ(gpu.Pool().InUseCount(), inUse);
}
