// Spline areas: the distance field of a closed outline on a tile, the falloff that stamps read
// from it, re-rendering when the range grows, and the tiles an area reaches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "splines_world.hpp"
#include "terrain/core/falloff_filter.hpp"
#include "terrain/core/falloff_kernels.hpp"
#include "terrain/splines/spline_area.hpp"

namespace rivlo {
namespace {

using engine::Vector2;
using engine::Vector3;

constexpr Vector3 kTileSize{1000, 100, 1000};

// Signed distance to the square [400, 600]², negative inside.
float SquareDistance(Vector2 p) {
    const float dx = std::max({400.0f - p.x, 0.0f, p.x - 600.0f});
    const float dz = std::max({400.0f - p.y, 0.0f, p.y - 600.0f});
    if (dx > 0 || dz > 0) return std::sqrt(dx * dx + dz * dz);
    return -std::min({p.x - 400.0f, 600.0f - p.x, p.y - 400.0f, 600.0f - p.y});
}

struct SquareArea : ::testing::Test, testing::SplinesWorld {
    engine::TerrainTile& tile = Tile({0, 0, 0}, kTileSize, 513, 512);
    engine::SplineContainerComponent& outline =
        Container("Square", {{400, 0, 400}, {600, 0, 400}, {600, 0, 600}, {400, 0, 600}}, true);
    SplineArea& area = outline.sceneObject().AddComponent<SplineArea>();
};

TEST_F(SquareArea, FieldIsTheSignedDistanceToOneTexelAndHoldsTheClearValueBeyondItsRange) {
    ASSERT_EQ(area.spline, &outline) << "the area takes its object's container";
    engine::RenderTexture* field = area.GetSDF(&tile);
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->Width(), 512);
    EXPECT_EQ(field->Format(), engine::TextureFormat::RGBA32F);
    const float texel = kTileSize.x / 512.0f;
    int wrong = 0, checked = 0;
    for (int j = 0; j < 512; ++j) {
        for (int i = 0; i < 512; ++i) {
            const float expected = SquareDistance(testing::TexelCentre(*field, {}, kTileSize, i, j));
            const float got = field->LoadChannel(i, j, 0);
            if (expected < area.maxSDF - texel) {
                ++checked;
                if (std::fabs(got - expected) > texel) ++wrong;
                if (expected < -texel && got >= 0) ++wrong;
                if (field->LoadChannel(i, j, 3) != 1.0f) ++wrong;
            } else if (expected > area.maxSDF + texel && got != kSplineClearDistance) {
                ++wrong;
            }
        }
    }
    EXPECT_GT(checked, 40000);
    EXPECT_EQ(wrong, 0);
    // A few points by hand: centre, just inside an edge, outside beside an edge and a corner.
    EXPECT_NEAR(testing::FieldAt(*field, {}, kTileSize, 500, 500), -100, texel);
    EXPECT_NEAR(testing::FieldAt(*field, {}, kTileSize, 500, 405), -5, texel);
    EXPECT_NEAR(testing::FieldAt(*field, {}, kTileSize, 650, 500), 50, texel);
    EXPECT_NEAR(testing::FieldAt(*field, {}, kTileSize, 620, 620), 28.28f, texel);
    EXPECT_EQ(testing::FieldAt(*field, {}, kTileSize, 900, 900), kSplineClearDistance);
}

// The falloff a stamp with a SplineArea falloff evaluates per texel, from the material its
// falloff filter prepared for the tile.
struct AreaFalloff {
    std::unique_ptr<engine::Material> mat;
    FalloffParams params;
    float At(Vector2 world) const {
        FalloffPoint p;
        p.stamp = {0.5f, 0.5f};
        p.tileUv = {world.x / kTileSize.x, world.y / kTileSize.z};
        p.worldXZ = world;
        return EvaluateFalloff(params, p);
    }
};

AreaFalloff PrepareFalloff(testing::SplinesWorld& w, SplineArea* area, engine::TerrainTile& tile, float range) {
    engine::Transform& stamp = w.Object("Stamp", {500, 0, 500});
    FalloffFilter f;
    f.filterType = FalloffFilter::FilterType::SplineArea;
    f.splineArea = area;
    f.splineAreaFalloff = range;
    AreaFalloff out{w.NewMaterial(), {}};
    std::vector<std::string> keywords;
    f.PrepareMaterial(*out.mat, stamp, keywords);
    f.PrepareTerrain(*out.mat, tile, stamp, keywords);
    out.mat->Keywords().Assign(keywords);
    const engine::TextureDesc target{512, 512, engine::TextureFormat::R8};
    engine::PassContext c(*out.mat, w.world.gpu().Globals(), nullptr, std::span(&target, 1), 0);
    out.params = ReadFalloff(c);
    return out;
}

TEST_F(SquareArea, FalloffIsFullInsideFadesOverItsRangeAtTheEdgeAndZeroOutside) {
    const AreaFalloff f = PrepareFalloff(*this, &area, tile, 20);
    ASSERT_TRUE(f.params.splineArea);
    ASSERT_NE(f.params.areaField, nullptr);
    const float texel = kTileSize.x / 512.0f;
    struct Case {
        Vector2 p;
        float expected;
    };
    const Case cases[] = {
        {{500, 500}, 1},          // deep inside
        {{500, 430}, 1},          // 30 m inside, beyond the 20 m range
        {{500, 410}, 0.5f},       // 10 m inside: half way through the band
        {{390, 500}, 0},          // just outside
        {{300, 300}, 0},          // far outside
        {{950, 950}, 0},          // beyond the field's range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.p.x) + "," + ::testing::PrintToString(c.p.y));
        EXPECT_NEAR(f.At(c.p), c.expected, texel / 20 + 1e-4f);
    }
    // Only inside the outline is anything painted.
    int outsidePainted = 0;
    for (int j = 0; j < 100; ++j)
        for (int i = 0; i < 100; ++i) {
            const Vector2 p{(static_cast<float>(i) + 0.5f) * 10, (static_cast<float>(j) + 0.5f) * 10};
            if (SquareDistance(p) > texel && f.At(p) > 0) ++outsidePainted;
        }
    EXPECT_EQ(outsidePainted, 0);
}

TEST_F(SquareArea, FalloffWithoutAFieldIsZero) {
    // A tile far beyond the area's reach has no field; a falloff there reads 0, not 1.
    engine::TerrainTile& far = Tile({5000, 0, 0}, kTileSize, 513, 512);
    EXPECT_EQ(area.GetSDF(&far), nullptr);
    const AreaFalloff f = PrepareFalloff(*this, &area, far, 20);
    EXPECT_TRUE(f.params.splineArea);
    EXPECT_EQ(f.params.areaField, nullptr);
    EXPECT_EQ(f.At({5500, 500}), 0.0f);
}

TEST_F(SquareArea, RaisingMaxSdfRendersAgainLoweringKeepsTheField) {
    SplineRenderer* r = area.GetSplineRenderer(&tile);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->renderCount, 1);
    EXPECT_EQ(area.GetSplineRenderer(&tile), r);
    EXPECT_EQ(r->renderCount, 1) << "a kept field is not drawn again";
    area.maxSDF = 200;
    EXPECT_EQ(area.GetSplineRenderer(&tile), r);
    EXPECT_EQ(r->renderCount, 2);
    EXPECT_EQ(r->lastMaxSDF, 200);
    EXPECT_NEAR(testing::FieldAt(*area.GetSDF(&tile), {}, kTileSize, 780, 500), 180, 2) << "the new range is drawn";
    area.maxSDF = 50;
    area.GetSDF(&tile);
    EXPECT_EQ(r->renderCount, 2);
    EXPECT_EQ(r->lastMaxSDF, 200);
}

TEST_F(SquareArea, TilesWithinTheWholeRangeGetAFieldAndTheOverlapTestRepeats) {
    // The tile's edge is 100 m from the outline: within maxSDF 128, though beyond half of it.
    engine::TerrainTile& near = Tile({700, 0, 0}, kTileSize, 513, 512);
    engine::RenderTexture* field = area.GetSDF(&near);
    ASSERT_NE(field, nullptr);
    EXPECT_NEAR(field->LoadChannel(0, 255, 0), 101, 2);
    // A tile out of reach is asked again each time: once the area is bigger it gets a field.
    engine::TerrainTile& beyond = Tile({800, 0, 0}, kTileSize, 513, 512);
    EXPECT_EQ(area.GetSDF(&beyond), nullptr);
    area.maxSDF = 300;
    area.ClearCachedBounds();
    EXPECT_NE(area.GetSDF(&beyond), nullptr);
}

TEST_F(SquareArea, DisablingForgetsTheFields) {
    SplineRenderer* r = area.GetSplineRenderer(&tile);
    ASSERT_NE(r, nullptr);
    area.SetEnabled(false);
    area.SetEnabled(true);
    SplineRenderer* again = area.GetSplineRenderer(&tile);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->renderCount, 1) << "a fresh renderer";
}

}  // namespace
}  // namespace rivlo
