// The spline path paints its layer along the spline through a real composition: at full
// weight within `splatWidth`, nothing beyond the fade, its embankment layer where the carved
// heights fade, and nothing at all where the tile does not carry the layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "path_world.hpp"
#include "terrain/core/terrain_util.hpp"
#include "terrain/splat/splat_world.hpp"
#include "terrain/splines/spline_area.hpp"
#include "terrain/splines/spline_path.hpp"

namespace rivlo {
namespace {

struct PaintedPath : ::testing::Test, testing::PathWorld {
    PaintedPath() {
        path->layer = dirt;
        path->splatWidth = 3;
        path->splatSmoothness = 2;
        // Painted first (last in the hierarchy), so the path paints over it.
        test::AddTextureStamp(*this, "grass", grass);
    }
    // The layer's weight (0 … 255) at alpha texel (x, z) of tile i.
    int Code(int i, const std::shared_ptr<engine::TerrainLayer>& l, int x, int z) const {
        const engine::TerrainTile& t = *tiles[static_cast<std::size_t>(i)];
        const int slot = TerrainUtil::FindTextureChannelIndex(t, l);
        return slot < 0 ? 0 : test::AlphaCode(t, x, z, slot);
    }

    std::shared_ptr<engine::TerrainLayer> grass = test::Layer("grass"), dirt = test::Layer("dirt"),
                                          rock = test::Layer("rock");
};

TEST_F(PaintedPath, TheLayerIsFullWithinTheSplatWidthAndAbsentBeyondItsFade) {
    Tick(3);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        int inside = 0, weak = 0, strayed = 0;
        for (int z = 0; z < 512; ++z) {
            const float d = RowDistance(z);
            for (int x = 0; x < 512; x += 3) {
                const int code = Code(i, dirt, x, z);
                if (d <= path->splatWidth) {
                    ++inside;
                    if (code < 0.9f * 255) ++weak;
                } else if (d > path->splatWidth + path->splatSmoothness + 0.5f && code != 0) {
                    ++strayed;
                }
            }
        }
        EXPECT_EQ(inside, 12 * 171);
        EXPECT_EQ(weak, 0);
        EXPECT_EQ(strayed, 0);
        // 3.75 m from the spline, a quarter into the 2 m fade; grass has the rest.
        EXPECT_NEAR(Code(i, dirt, 100, 263), 159, 16);
        EXPECT_NEAR(Code(i, grass, 100, 263) + Code(i, dirt, 100, 263), 255, 2);
    }
}

TEST_F(PaintedPath, TheEmbankmentLayerCoversTheFadingHeights) {
    path->embankmentLayer = rock;
    Tick(3);
    // Within the splat width the path's own layer; on the embankment (4 … 8 m) rock, strongest
    // at its inner edge; beyond it grass alone.
    EXPECT_GE(Code(0, dirt, 100, 256 + 2), 250);
    EXPECT_GT(Code(0, rock, 100, 256 + 10), 150) << "5.25 m from the spline";
    EXPECT_GT(Code(0, rock, 100, 256 + 10), Code(0, rock, 100, 256 + 14));
    EXPECT_EQ(Code(0, rock, 100, 256 + 20), 0);
    EXPECT_EQ(Code(0, grass, 100, 256 + 20), 255);
}

TEST_F(PaintedPath, ATileWithoutItsLayerOrWithPaintingOffIsNotPainted) {
    path->modifySplatMap = false;
    Tick(3);
    EXPECT_EQ(Code(0, dirt, 100, 256), 0);
    EXPECT_EQ(Code(0, grass, 100, 256), 255);

    path->modifySplatMap = true;
    path->layer = nullptr;
    composer->Invalidate(std::nullopt, InvalidateType::All);
    Tick(3);
    EXPECT_EQ(Code(0, grass, 100, 256), 255);
}

}  // namespace
}  // namespace rivlo

namespace rivlo {
namespace {

// A texture stamp whose falloff is a spline area paints the square only, fading inwards over
// its range from the outline: nothing outside, full weight deeper than the range.
TEST(SplineAreaTexture, ATextureStampWithASplineAreaFalloffPaintsOnlyInsideAndItsBand) {
    test::ComposerWorld w;
    w.Grid(1, 1, {1000, 100, 1000}, 513);
    auto& outline = w.AddModifier<engine::SplineContainerComponent>("Meadow");
    testing::SplinesWorld::AddSpline(outline, {{400, 0, 400}, {600, 0, 400}, {600, 0, 600}, {400, 0, 600}}, true);
    SplineArea& area = outline.sceneObject().AddComponent<SplineArea>();
    const auto meadow = test::Layer("meadow");
    TextureStamp& paint = test::AddTextureStamp(w, "meadow", meadow);
    paint.filterSet.falloffFilter.filterType = FalloffFilter::FilterType::SplineArea;
    paint.filterSet.falloffFilter.splineArea = &area;
    paint.filterSet.falloffFilter.splineAreaFalloff = 20;
    test::AddTextureStamp(w, "grass", test::Layer("grass"));
    w.Tick(3);

    const engine::TerrainTile& t = *w.tiles[0];
    const int slot = TerrainUtil::FindTextureChannelIndex(t, meadow);
    ASSERT_GE(slot, 0);
    const float texel = 1000.0f / 512.0f;
    int outside = 0, deep = 0, weakDeep = 0;
    for (int z = 0; z < 512; ++z)
        for (int x = 0; x < 512; ++x) {
            const float px = (static_cast<float>(x) + 0.5f) * texel, pz = (static_cast<float>(z) + 0.5f) * texel;
            const float inside = std::min({px - 400, 600 - px, pz - 400, 600 - pz});  // metres inside the square
            const int code = test::AlphaCode(t, x, z, slot);
            if (inside < -texel && code != 0) ++outside;
            if (inside > 20 + texel) {
                ++deep;
                if (code < 254) ++weakDeep;
            }
        }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(deep, 80 * 80);
    EXPECT_EQ(weakDeep, 0);
    // Through the band the weight grows with the depth inside: 9.2 m of 20 at texel row 209.
    const float depth = (209.5f * texel) - 400.0f;
    EXPECT_NEAR(test::AlphaCode(t, 256, 209, slot), 255 * depth / 20, 3);
}

}  // namespace
}  // namespace rivlo

namespace rivlo {
namespace {

TEST_F(PaintedPath, SplatNoiseMakesThePaintedEdgeRagged) {
    path->splatNoise.noiseType = NoiseType::Simple;
    path->splatNoise.frequency = 50;
    path->splatNoise.amplitude = 1.5f;
    Tick(3);
    std::vector<int> painted;  // per column, the rows carrying dirt
    for (int x = 0; x < 512; x += 8) {
        int rows = 0;
        for (int z = 230; z < 282; ++z) rows += Code(0, dirt, x, z) > 0;
        painted.push_back(rows);
    }
    EXPECT_GT(*std::max_element(painted.begin(), painted.end()) - *std::min_element(painted.begin(), painted.end()), 3);
    EXPECT_GE(Code(0, dirt, 100, 256), 200) << "the middle of the track stays dirt";
}

}  // namespace
}  // namespace rivlo
