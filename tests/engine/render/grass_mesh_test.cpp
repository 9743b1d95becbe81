// Grass from a tile's detail layers: clumps where the density is, none where it is 0 or beyond
// the draw distance, thinner at a coarser cell step, standing on the ground, and the same mesh
// for the same inputs.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/grass_mesh.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "support/test_world.hpp"

namespace engine {
namespace {

struct GrassTile {
    World world{testing::IsolatedWorldSettings()};
    TerrainTile* tile = nullptr;
    GrassTile() {
        auto data = std::make_shared<TerrainData>();
        data->size = {64, 20, 64};
        data->heightmapResolution = 65;
        data->alphamapResolution = 64;
        tile = &world.CreateObject("Tile").AddComponent<TerrainTile>(data);
        const int r = 65;
        data->SetHeights(0, 0, r, r, std::vector<float>(static_cast<std::size_t>(r * r), 0.25f));  // a quarter of 20 m
        data->SetDetailResolution(64);
        DetailPrototype grass;
        grass.minHeight = grass.maxHeight = 0.5f;
        data->SetDetailPrototypes({grass});
        // Full density on the west half, none on the east half.
        std::vector<int> layer(64 * 64, 0);
        for (int z = 0; z < 64; ++z)
            for (int x = 0; x < 32; ++x) layer[static_cast<std::size_t>(z * 64 + x)] = 255;
        data->SetDetailLayer(0, 0, 0, layer, 64);
    }
};

TEST(GrassMesh, ClumpsStandWhereTheDensityIsAndWithinTheDrawDistance) {
    GrassTile t;
    Mesh mesh("grass");
    GrassSettings s;
    s.drawDistance = 1000;
    const int all = BuildGrassMesh(*t.tile, s, {32, 0, 32}, mesh);
    EXPECT_EQ(all, 32 * 64 * s.clumpsPerCell) << "every clump of a full cell";
    EXPECT_EQ(mesh.vertices().size(), static_cast<std::size_t>(all) * 8);
    for (const Vector3& v : mesh.vertices()) {
        ASSERT_LT(v.x, 33.6f) << "nothing on the empty half (a clump reaches 1.5 m from its cell centre)";
        ASSERT_GE(v.y, 4.99f);
        ASSERT_LE(v.y, 5.51f) << "on the 5 m ground, 0.5 m tall";
    }
    Mesh again("grass");
    BuildGrassMesh(*t.tile, s, {32, 0, 32}, again);
    EXPECT_EQ(again.vertices(), mesh.vertices());

    s.cellStep = 2;
    EXPECT_EQ(BuildGrassMesh(*t.tile, s, {32, 0, 32}, mesh), all / 4) << "a coarser quality thins it";
    s.cellStep = 1;
    s.drawDistance = 10;
    const int near = BuildGrassMesh(*t.tile, s, {0, 0, 0}, mesh);
    EXPECT_GT(near, 0);
    EXPECT_LT(near, all / 10);
}

}  // namespace
}  // namespace engine
