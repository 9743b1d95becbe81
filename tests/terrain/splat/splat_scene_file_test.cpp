// Texture and hole stamps described in a scene file and composed there: layers shared by file,
// filters read in degrees and metres.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "terrain/core/geoloom.hpp"
#include "terrain/core/splat_stamps.hpp"
#include "terrain/stamps/stamps_world.hpp"

namespace rivlo {
namespace {

// Writes a layer file below the world's asset root, loads a scene that names it by relative path,
// then ticks once so the composer paints the tile from the loaded stamps.
TEST(SplatSceneFile, StampsReadFromAFileShareTheirLayerAndPaintTheTile) {
    testing::StampsWorld w;
    w.world.log().EchoToStderr(false);
    const std::filesystem::path root = w.world.config().assetRoot;
    std::filesystem::create_directories(root / "layers");
    // The temporary stream closes at the end of this statement, so the JSON is on disk before Load
    // reads it.
    std::ofstream(root / "layers" / "rock.json") << R"({"type": "TerrainLayer", "fields": {"name": "Rock"}})";
    const std::string error = w.Load(R"({"objects": [{"name": "Terrain", "components": [{"type": "Geoloom"}],
      "children": [
        {"name": "Tile", "components": [{"type": "TerrainTile", "fields": {"terrainData": {"size": [64, 20, 64], "heightmapResolution": 33, "alphamapResolution": 32}}}]},
        {"name": "Rock", "components": [{"type": "TextureStamp", "fields": {"layer": "layers/rock.json",
          "filterSet": {"version": 2, "slopeFilter": {"enabled": true, "range": [0, 90], "smoothness": [1, 1]}}}}]},
        {"name": "Hole", "active": true, "components": [{"type": "HoleStamp", "fields": {"filterSet": {"version": 2, "weight": 0}}}]}
      ]}]})");
    ASSERT_EQ(error, "");
    w.world.Tick(0.02f);
    auto& stamp = w.Get<TextureStamp>("Terrain/Rock");
    ASSERT_NE(stamp.layer, nullptr);
    EXPECT_EQ(stamp.layer->name, "Rock");
    EXPECT_NEAR(stamp.filterSet.slopeFilter.range.y, 90.0f, 1e-4f);
    auto& tile = w.Get<engine::TerrainTile>("Terrain/Tile");
    ASSERT_EQ(tile.terrainData->terrainLayers().size(), 1u);
    // Comparing the pointers shows that the tile lists the very object the stamp holds, not a
    // second layer of the same name.
    EXPECT_EQ(tile.terrainData->terrainLayers()[0], stamp.layer);
    // Rock is the sole layer and its slope range of 0 to 90 degrees takes in flat ground, so it
    // holds the texel's full weight.
    EXPECT_EQ(tile.terrainData->alphamapTexture(0).LoadChannel(5, 5, 0), 1.0f);
    // A hole stamp of weight 0 cuts nothing.
    EXPECT_EQ(tile.terrainData->holesTexture().LoadChannel(5, 5, 0), 1.0f);
}

}  // namespace
}  // namespace rivlo
