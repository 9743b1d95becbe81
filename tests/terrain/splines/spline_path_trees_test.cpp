// A spline path keeps trees off itself: a global tree stamp below it in the hierarchy places
// no tree within the path's treeWidth, while the woods grow beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "path_world.hpp"
#include "terrain/trees/poisson_disc.hpp"
#include "terrain/trees/tree_stamp.hpp"

namespace rivlo {
namespace {

struct WoodedPath : ::testing::Test, testing::PathWorld {
    WoodedPath() {
        path->treeWidth = 3;
        path->treeSmoothness = 2;
        trees = &AddModifier<TreeStamp>("Woods");
        trees->density = 8;
        trees->poissonDisk = std::shared_ptr<engine::Texture2D>(GeneratePoissonDisc(64, 7));
        trees->prototypes.resize(1);
        trees->randomizations.resize(1);
    }
    // Metres from the spline (z = 128) of every tree, in world x, z.
    std::vector<float> TreeDistances() const {
        std::vector<float> out;
        for (engine::TerrainTile* t : tiles)
            for (const engine::TreeInstance& i : t->terrainData->treeInstances)
                out.push_back(std::fabs(t->GetPosition().z + i.position.z * t->terrainData->size.z - 128.0f));
        return out;
    }
    TreeStamp* trees = nullptr;
};

TEST_F(WoodedPath, NoTreeStandsWithinTheTreeWidthAndTheWoodsGrowBesideIt) {
    Tick(10);
    const std::vector<float> d = TreeDistances();
    ASSERT_GT(d.size(), 2000u);
    int within = 0, fading = 0, beside = 0;
    for (float v : d) {
        within += v <= path->treeWidth;
        fading += v > path->treeWidth && v < path->treeWidth + path->treeSmoothness;
        beside += v >= 6 && v < 20;
    }
    EXPECT_EQ(within, 0);
    EXPECT_GT(fading, 0) << "the fade only thins the weights";
    EXPECT_GT(beside, 100);
}

TEST_F(WoodedPath, WithoutClearingTreesGrowOnThePath) {
    path->clearTrees = false;
    Tick(10);
    int within = 0;
    for (float v : TreeDistances()) within += v <= path->treeWidth;
    EXPECT_GT(within, 30);
}

}  // namespace
}  // namespace rivlo
