// The spline path's occlusion along its spline: each channel of the terrain mask within its
// width and fading over its smoothness, switched-off channels untouched, objects in their own
// mask, and masks written even when the heights are not.
#include <gtest/gtest.h>

#include <cmath>

#include "splines_world.hpp"
#include "terrain/core/occlusion_data.hpp"
#include "terrain/core/stamp_data.hpp"
#include "terrain/splines/spline_path.hpp"

namespace rivlo {
namespace {

struct PathMasks : ::testing::Test, testing::SplinesWorld {
    engine::TerrainTile& tile = Tile({0, 0, 0}, {256, 50, 256}, 513, 512);
    engine::SplineContainerComponent& road = Container("Road", {{-20, 10, 128}, {300, 10, 128}}, false);
    SplinePath& path = road.sceneObject().AddComponent<SplinePath>();

    // A mask cell (0.5 m) is occluded as far as its nearest point is: its centre's distance less
    // half its diagonal.
    static float CellDistance(int j) {
        return std::fabs((static_cast<float>(j) + 0.5f) * 0.5f - 128) - 0.5f * std::sqrt(0.5f);
    }
    // Expected occlusion at distance d for a width and smoothness.
    static float Occlusion(float d, float width, float smoothness) {
        if (d <= width) return 1;
        return std::max(0.0f, 1 - (d - width) / smoothness);
    }
};

TEST_F(PathMasks, ChannelsFollowTheirWidthsAndObjectsGetTheirOwnMask) {
    path.modifyHeightMap = false;
    path.occludeHeightMod = true;
    path.occludeHeightWidth = 2;
    path.occludeHeightSmoothness = 2;
    path.detailWidth = 0.5f;
    path.clearObjects = true;
    path.objectWidth = 3;
    path.objectSmoothness = 1;
    OcclusionData od(&tile, 512);
    HeightmapData hd(&tile);
    engine::RenderTexture* before = od.terrainMask;
    EXPECT_FALSE(path.ApplyHeightStamp(nullptr, nullptr, hd, od)) << "heights off: false, masks still written";
    ASSERT_NE(od.terrainMask, before);
    EXPECT_EQ(od.terrainMask->Name(), "SplinePath::OcclusionRender");
    int wrong = 0;
    for (int j = 240; j < 272; ++j) {
        const float d = CellDistance(j);
        const float expected[4] = {Occlusion(d, 2, 2), 0, Occlusion(d, 1, 3), Occlusion(d, 0.5f, 3)};
        for (int k = 0; k < 4; ++k)
            if (std::fabs(od.terrainMask->LoadChannel(100, j, k) - expected[k]) > 0.01f) ++wrong;
        if (std::fabs(od.objectMask->LoadChannel(100, j, 0) - Occlusion(d, 3, 1)) > 0.01f) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(od.terrainMask->LoadChannel(100, 400, 2), 0.0f) << "far from the road";
    od.Dispose();
    EXPECT_EQ(world.gpu().Pool().InUseCount(), 0);
}

TEST_F(PathMasks, TreeAndDetailCurvesAreBuiltBeforeTheyAreBound) {
    // A curve falling from 1 on the spline to 0 at the end of the tree reach (1 + 3 m).
    path.useTreeCurve = true;
    path.treeCurve = engine::Curve({{0, 1, -1, -1}, {1, 0, -1, -1}});
    path.useDetailCurve = true;
    path.detailCurve = engine::Curve::Flat({{0, 0.5f}, {1, 0.5f}});
    OcclusionData od(&tile, 512);
    HeightmapData hd(&tile);
    path.ApplyHeightStamp(nullptr, nullptr, hd, od);
    ASSERT_TRUE(path.cachedSplineTreeWeight);
    ASSERT_TRUE(path.cachedSplineDetailWeight);
    int wrong = 0;
    for (int j = 240; j < 272; ++j) {
        const float d = CellDistance(j);
        const float tree = Occlusion(d, 1, 3) * std::max(0.0f, 1 - std::max(d, 0.0f) / 4);
        if (std::fabs(od.terrainMask->LoadChannel(100, j, 2) - tree) > 0.02f) ++wrong;
        if (std::fabs(od.terrainMask->LoadChannel(100, j, 3) - 0.5f * Occlusion(d, 1, 3)) > 0.01f) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    od.Dispose();
}

TEST_F(PathMasks, ATileOutsideTheReachIsLeftAlone) {
    engine::TerrainTile& far = Tile({0, 0, 1000}, {256, 50, 256}, 513, 512);
    OcclusionData od(&far, 512);
    HeightmapData hd(&far);
    engine::RenderTexture* before = od.terrainMask;
    EXPECT_FALSE(path.ApplyHeightStamp(nullptr, nullptr, hd, od));
    EXPECT_EQ(od.terrainMask, before);
    od.Dispose();
}

}  // namespace
}  // namespace rivlo
