// A stamp's footprint and the tile-to-stamp matrix: what decides which tiles a stamp reaches
// and where on a tile its texels land.
#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_layer.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "support/test_world.hpp"
#include "terrain/core/terrain_util.hpp"

namespace rivlo {
namespace {

using engine::Bounds;
using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;

struct FootprintWorld : ::testing::Test {
    engine::World world{engine::testing::IsolatedWorldSettings()};

    engine::Transform& Stamp(Vector3 position, float yaw, Vector3 scale) {
        engine::SceneObject& o = world.CreateObject("Stamp");
        o.transform().SetPosition(position);
        o.transform().SetRotation(Quaternion::Euler(0, yaw, 0));
        o.transform().SetLocalScale(scale);
        return o.transform();
    }
    engine::TerrainTile& Tile(Vector3 corner, Vector3 size, int resolution) {
        auto data = std::make_shared<engine::TerrainData>();
        data->size = size;
        data->heightmapResolution = resolution;
        engine::SceneObject& o = world.CreateObject("Tile");
        o.transform().SetPosition(corner);
        return o.AddComponent<engine::TerrainTile>(data);
    }
};

TEST_F(FootprintWorld, RotatedFootprintHoldsEveryRotatedCorner) {
    const struct {
        float yaw;
        Vector3 scale;
        float half;  // expected half width in x and z
    } cases[] = {
        {0, {100, 1, 100}, 50},
        {45, {100, 1, 100}, 70.7107f},
        {315, {100, 1, 100}, 70.7107f},
        {90, {100, 1, 100}, 50},
        {30, {100, 1, 100}, 50 * (0.866025f + 0.5f)},
        {0, {40, 7, 100}, 50},  // the larger of x and z, as a square
    };
    for (const auto& c : cases) {
        const Bounds b = TerrainUtil::GetBounds(Stamp({10, 5, -20}, c.yaw, c.scale));
        SCOPED_TRACE(c.yaw);
        EXPECT_NEAR(b.center.x, 10, 1e-4f);
        EXPECT_NEAR(b.center.z, -20, 1e-4f);
        EXPECT_NEAR(b.extents.x, c.half, 1e-3f);
        EXPECT_NEAR(b.extents.z, c.half, 1e-3f);
        // The vertical range always reaches through every tile.
        EXPECT_EQ(b.center.y, 0);
        EXPECT_EQ(b.extents.y, 99999);
    }
}

TEST_F(FootprintWorld, TileReachedOnlyByARotatedCornerIsInTheFootprint) {
    // Two 100 m tiles, one above the other. A 45° stamp of 100 m centred 40 m into the lower
    // tile reaches 110.7 m with its corner: into the upper tile, which must be composed.
    engine::TerrainTile& lower = Tile({0, 0, 0}, {100, 50, 100}, 33);
    engine::TerrainTile& upper = Tile({0, 0, 100}, {100, 50, 100}, 33);
    const Bounds footprint = TerrainUtil::GetBounds(Stamp({50, 0, 40}, 45, {100, 1, 100}));
    EXPECT_TRUE(footprint.Intersects(TerrainUtil::ComputeTerrainBounds(&lower)));
    EXPECT_TRUE(footprint.Intersects(TerrainUtil::ComputeTerrainBounds(&upper)));
    EXPECT_NEAR(footprint.max().z, 40 + 70.7107f, 1e-3f);
    // Unrotated, the same stamp stops short of the upper tile.
    EXPECT_FALSE(TerrainUtil::GetBounds(Stamp({50, 0, 40}, 0, {100, 1, 100}))
                     .Intersects(TerrainUtil::ComputeTerrainBounds(&upper)));
}

TEST_F(FootprintWorld, StampMatrixMapsTileCoordinatesToStampCoordinates) {
    engine::TerrainTile& tile = Tile({100, 3, 200}, {1000, 600, 1000}, 513);
    auto stampCoord = [](const engine::Matrix4x4& m, float u, float v) {
        const Vector4 p = m * Vector4{u, v, 0, 1};
        return engine::Vector2{p.x, p.y};
    };
    // A 200 m stamp at the tile's centre: the centre maps to 0.5, the footprint's edges to 0 and 1.
    {
        const engine::Matrix4x4 m =
            TerrainUtil::ComputeStampMatrix(tile, Stamp({600, 0, 700}, 0, {200, 1, 200}), false);
        EXPECT_NEAR(stampCoord(m, 0.5f, 0.5f).x, 0.5f, 1e-5f);
        EXPECT_NEAR(stampCoord(m, 0.4f, 0.5f).x, 0.0f, 1e-5f);
        EXPECT_NEAR(stampCoord(m, 0.5f, 0.6f).y, 1.0f, 1e-5f);
    }
    // Yawed 90°: the stamp's +x points along world −z, so tile −v lands at stamp +x.
    {
        const engine::Matrix4x4 m =
            TerrainUtil::ComputeStampMatrix(tile, Stamp({600, 0, 700}, 90, {200, 1, 200}), false);
        const engine::Vector2 p = stampCoord(m, 0.5f, 0.4f);
        EXPECT_NEAR(p.x, 1.0f, 1e-5f);
        EXPECT_NEAR(p.y, 0.5f, 1e-5f);
    }
    // A height stamp normalises the stamp's position by RealSize (scale × resolution), so its
    // centre sits at u = 500 / (1000 / 512 × 513) and the map's last vertex column and the
    // next tile's first one evaluate alike.
    {
        const engine::Matrix4x4 m =
            TerrainUtil::ComputeStampMatrix(tile, Stamp({600, 0, 700}, 0, {200, 1, 200}), true);
        const float uCentre = 500.0f / (1000.0f / 512.0f * 513.0f);
        EXPECT_NEAR(stampCoord(m, uCentre, uCentre).x, 0.5f, 1e-5f);
    }
    // The size offsets widen the stamp.
    {
        const engine::Matrix4x4 m = TerrainUtil::ComputeStampMatrix(
            tile, Stamp({600, 0, 700}, 0, {200, 1, 200}), false, 200, 0);
        EXPECT_NEAR(stampCoord(m, 0.3f, 0.5f).x, 0.0f, 1e-5f);
    }
}

TEST_F(FootprintWorld, TileBoxesSizesAndLayerPositions) {
    engine::TerrainTile& tile = Tile({100, 3, 200}, {1000, 600, 1000}, 513);
    const Bounds b = TerrainUtil::ComputeTerrainBounds(&tile);
    EXPECT_EQ(b.center, (Vector3{600, 3, 700}));
    EXPECT_EQ(b.extents, (Vector3{500, 300, 500}));
    EXPECT_EQ(TerrainUtil::ComputeTerrainBounds(nullptr), Bounds{});
    engine::TerrainTile& bare = world.CreateObject("Bare").AddComponent<engine::TerrainTile>();
    EXPECT_EQ(TerrainUtil::ComputeTerrainBounds(&bare), Bounds{});
    EXPECT_EQ(TerrainUtil::ComputeTerrainSize(bare), Vector3{});

    const Vector3 size = TerrainUtil::ComputeTerrainSize(tile);
    EXPECT_NEAR(size.x, 1000.0f / 512 * 513, 1e-3f);
    EXPECT_EQ(size.y, 1200);

    auto grass = std::make_shared<engine::TerrainLayer>();
    auto rock = std::make_shared<engine::TerrainLayer>();
    auto twin = std::make_shared<engine::TerrainLayer>(*rock);  // equal contents, another layer
    tile.terrainData->SetTerrainLayers({grass, rock});
    EXPECT_EQ(TerrainUtil::FindTextureChannelIndex(tile, rock), 1);
    EXPECT_EQ(TerrainUtil::FindTextureChannelIndex(tile, twin), -1);
    EXPECT_EQ(TerrainUtil::FindTextureChannelIndex(bare, grass), -1);
}

}  // namespace
}  // namespace rivlo
