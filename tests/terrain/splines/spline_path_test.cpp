// The spline path's field range and bounds, the invalidation hook, container bounds, and the
// spline-relative transform.
#include <gtest/gtest.h>

#include "engine/scene/transform.hpp"
#include "splines_world.hpp"
#include "terrain/splines/spline_path.hpp"
#include "terrain/splines/spline_relative_transform.hpp"

namespace rivlo {
namespace {

using engine::Vector3;

// Checks how far a path's influence reaches and when its cached per-tile fields are reused,
// redrawn or dropped. The range computed from the path's settings sizes both the field and the
// bounds, and those bounds decide which tiles get a renderer. Moving a spline therefore needs
// ClearSplineRenders before the bounds or renderers are asked for again. The last test covers an
// object that keeps its captured offset from a spline.
TEST(SplinePathMaxSdf, DefaultsGiveSevenAndWidthDataAddsItsWidest) {
    SplinePath p;
    EXPECT_EQ(p.ComputeMaxSDF(), 7.0f);
    p.modifyHeightMap = p.modifySplatMap = p.clearDetails = false;
    // Two entries with only the second filled: the widest value is sought across all of them, and
    // an empty one adds nothing.
    p.splineWidths.resize(2);
    p.splineWidths[1].widthData.Add(0.5f, 2.5f);
    EXPECT_EQ(p.ComputeMaxSDF(), 1 + 3 + 3 + 2.5f) << "only clearTrees (1, 3)";
    p.clearTrees = false;
    p.occludeHeightMod = true;
    p.occludeHeightWidth = 10;
    EXPECT_EQ(p.ComputeMaxSDF(), 10 + 3 + 3 + 2.5f);
}

// The road crosses the whole tile at z = 100 and runs on to x = 300, so it also reaches a
// neighbour starting at x = 256.
struct Path : ::testing::Test, testing::SplinesWorld {
    engine::TerrainTile& tile = Tile({0, 0, 0}, {256, 100, 256}, 513, 512);
    engine::SplineContainerComponent& road = Container("Road", {{-10, 0, 100}, {300, 0, 100}}, false);
    SplinePath& path = road.sceneObject().AddComponent<SplinePath>();
};

TEST_F(Path, RaisingSmoothnessRendersAgainLoweringDoesNot) {
    ASSERT_EQ(path.spline, &road);
    SplineRenderer* r = path.GetSplineRenderer(&tile);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->renderCount, 1);
    EXPECT_EQ(r->lastMaxSDF, 7);
    path.smoothness = 10;
    EXPECT_EQ(path.GetSplineRenderer(&tile), r);
    // The range is now 1 + 10 + 3 = 14, more than the 7 already drawn, so the same renderer draws
    // again.
    EXPECT_EQ(r->renderCount, 2);
    EXPECT_EQ(r->lastMaxSDF, 14);
    path.smoothness = 1;
    path.GetSplineRenderer(&tile);
    // A field drawn to 14 already covers the smaller range, so it is kept.
    EXPECT_EQ(r->renderCount, 2);
}

TEST_F(Path, BoundsReachTwiceTheRangeAndFollowTheSplineAfterClearing) {
    const engine::Bounds b = path.GetBounds();
    EXPECT_NEAR(b.min().z, 100 - 7, 1e-3f) << "each side grows by the whole range";
    EXPECT_NEAR(b.max().x, 300 + 7, 1e-3f);
    // Creates a field first, so the clearing below has something to forget.
    ASSERT_NE(path.GetSplineRenderer(&tile), nullptr);
    // Moving the road away: the invalidation hook forgets the tile's field and the cached box,
    // so the box follows the road and the tile is no longer reached.
    road.transform().SetPosition({0, 0, 1000});
    path.ClearSplineRenders(engine::Bounds({128, 0, 128}, {256, 1, 256}));
    // The knots at z = 100 moved by 1000, less the range of 7, give 1093, far past the tile's end
    // at 256.
    EXPECT_NEAR(path.GetBounds().min().z, 1100 - 7, 1e-3f);
    EXPECT_EQ(path.GetSplineRenderer(&tile), nullptr);
}

TEST_F(Path, ClearingWithABoxKeepsFieldsOfTilesOutsideIt) {
    engine::TerrainTile& east = Tile({256, 0, 0}, {256, 100, 256}, 513, 512);
    SplineRenderer* kept = path.GetSplineRenderer(&east);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(path.GetSplineRenderer(&tile), nullptr);
    // The box is centre and size, covering 40 to 60 m in x and z: inside the first tile, clear of
    // the east one.
    path.ClearSplineRenders(engine::Bounds({50, 0, 50}, {20, 1, 20}));
    EXPECT_EQ(path.GetSplineRenderer(&east), kept);
    EXPECT_EQ(kept->renderCount, 1);
}

TEST(SplineContainerBounds, GrowsByExpandInSizeAndSpansAllHeights) {
    testing::SplinesWorld w;
    auto& c = w.Container("C", {{0, 50, 0}, {20, 50, 10}}, false);
    // Expand is added to the total size, so 10 moves each side by 5: x from 0 to -5, z from 10 to
    // 15.
    const engine::Bounds b = SplinePath::ComputeBounds(&c, 10);
    EXPECT_NEAR(b.min().x, -5, 1e-4f);
    EXPECT_NEAR(b.max().z, 15, 1e-4f);
    EXPECT_EQ(b.min().y, -100000);
    EXPECT_EQ(b.max().y, 100000);
    testing::SplinesWorld::AddSpline(c, {{100, 0, 100}, {110, 0, 100}}, false);
    EXPECT_NEAR(SplinePath::ComputeBounds(&c, 10).max().x, 115, 1e-4f) << "every spline merged in";
    // Without a container the result has zero size, with no expansion applied.
    EXPECT_EQ(SplinePath::ComputeBounds(static_cast<engine::SplineContainerComponent*>(nullptr), 10).size(), Vector3{});
}

TEST(SplineRelativeTransformTool, RefreshAfterCaptureStaysAndFollowsAMovedSpline) {
    testing::SplinesWorld w;
    auto& c = w.Container("Curve", {{0, 0, 0}, {50, 0, 20}, {100, 5, 0}}, false);
    engine::Transform& lamp = w.Object("Lamp", {40, 3, 25});
    lamp.SetRotation(engine::Quaternion::Euler(0, 30, 0));
    auto& rel = lamp.sceneObject().AddComponent<SplineRelativeTransform>();
    rel.splineContainer = &c;
    // Capture must come before Refresh, which places the lamp from the stored T and offset. The
    // lamp's x of 40 on a curve 100 m long in x puts T between 0.2 and 0.6.
    rel.CaptureOffset();
    EXPECT_GT(rel.T, 0.2f);
    EXPECT_LT(rel.T, 0.6f);
    rel.Refresh();
    EXPECT_NEAR(engine::Distance(lamp.position(), {40, 3, 25}), 0, 1e-3f);
    EXPECT_NEAR(engine::Angle(lamp.rotation(), engine::Quaternion::Euler(0, 30, 0)), 0, 0.05f);
    c.transform().SetPosition({0, 0, 10});
    rel.Refresh();
    EXPECT_NEAR(engine::Distance(lamp.position(), {40, 3, 35}), 0, 1e-3f) << "it moves with the spline";
}

}  // namespace
}  // namespace rivlo
