// Tiles described in scene files: heights written inline, made by seeded noise, or read from
// a 16-bit PNG or raw file; malformed descriptions are reported with the file and the problem.
#include <gtest/gtest.h>

#include <algorithm>

#include "terrain_scene.hpp"

namespace engine::terrain_test {
namespace {

// Wraps `data` unchanged as the terrainData value, so it must be a complete JSON object. The tile
// is always the first component of the first object, which the JSON location checked in
// MalformedInputsAreNamed depends on.
std::string TileScene(const std::string& data, float x = 0, float z = 0, const std::string& name = "Tile") {
    return R"({"objects": [{"name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", 0, " +
           std::to_string(z) + R"(], "components": [{"type": "TerrainTile", "fields": {"terrainData": )" + data + "}}]}]}";
}

// Copies the codes into a vector, so that the heights of tiles in different worlds can be compared
// whole with EXPECT_EQ and searched for their range.
std::vector<std::uint16_t> Codes(const TerrainTile& t) {
    auto c = t.terrainData->heightCodes();
    return {c.begin(), c.end()};
}

TEST(TerrainSceneHeights, InlineValuesInMetres) {
    TerrainScene s;
    ASSERT_EQ(s.Load(TileScene(R"({"size": [20, 10, 20], "heightmapResolution": 3,
        "heights": {"values": [0, 1, 2,  3, 4, 5,  6, 7, 10]},
        "layers": [{"name": "Grass", "color": "#3c8a2e", "texture": "textures/grass.png", "tileSize": [4, 4]}],
        "treePrototypes": [{"bendFactor": 0.3}],
        "treeInstances": [{"position": [0.5, 0, 0.5], "heightScale": 1.2}],
        "detailResolution": 16, "detailScatterMode": "InstanceCountMode",
        "detailPrototypes": [{"renderMode": "Grass", "density": 2}]})")), "");
    TerrainTile& t = s.Tile("Tile");
    const TerrainData& d = *t.terrainData;
    // The tolerance for heights that went through the 16-bit store: 2 * 10 / 65535, about 0.0003 m
    // for this tile of height 10.
    const float code = 2 * 10.0f / 65535;
    // Values run along x first, then z, so vertex (x, z) holds value z * 3 + x. The last entry is
    // the exception: 10 instead of 8, the full height of the tile.
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 3; ++x) EXPECT_NEAR(d.GetHeight(x, z), z == 2 && x == 2 ? 10 : z * 3 + x, code) << x << "," << z;
    // Three vertices over 20 m stand 10 m apart, so (5, 5) is the middle of the first cell and
    // gets the mean of its corners, 8 / 4 = 2.
    EXPECT_NEAR(t.SampleHeight({5, 0, 5}), (0 + 1 + 3 + 4) / 4.0f, 1e-3) << "bilinear between the vertices";
    // The y of 100 in the query has no effect on the answer: (10, 10) is vertex (1, 1), whose
    // value is 4.
    EXPECT_NEAR(t.SampleHeight({10, 100, 10}), 4, code) << "the vertex at the centre";
    ASSERT_EQ(d.alphamapTextureCount(), 1);
    EXPECT_EQ(d.terrainLayers()[0]->name, "Grass");
    // The scene gives no layer weights, and the only layer still has full weight here.
    EXPECT_EQ(d.GetAlpha(5, 5, 0), 1);
    EXPECT_EQ(d.treeInstanceCount(), 1);
    EXPECT_EQ(d.detailScatterMode, DetailScatterMode::InstanceCountMode);
    EXPECT_EQ(d.detailPrototypes.at(0).renderMode, DetailRenderMode::Grass);
    // The answer has one entry per cell of the requested block, 16 * 16 = 256.
    EXPECT_EQ(d.GetDetailLayer(0, 0, 16, 16, 0).size(), 256u);
    // An empty result from Load is not enough: problems in a tile's description go to the log
    // while the load still succeeds.
    EXPECT_EQ(s.world.log().Count(LogLevel::Error), 0u);
}

TEST(TerrainSceneHeights, NoiseIsDeterministicAndJoinsNeighbours) {
    // SEED is a placeholder, and the text is not valid JSON until the lambda below has put a
    // number in its place.
    const std::string noise = R"({"size": [64, 30, 64], "heightmapResolution": 33,
        "heights": {"noise": {"seed": SEED, "wavelength": 40, "octaves": 5, "base": 0.1, "amplitude": 0.8}}})";
    auto with = [&](int seed) {
        std::string n = noise;
        n.replace(n.find("SEED"), 4, std::to_string(seed));
        return n;
    };
    // Each seed gets its own world, so equal heights come from the description alone and not from
    // anything two tiles share.
    TerrainScene first, second, other;
    ASSERT_EQ(first.Load(TileScene(with(7))), "");
    ASSERT_EQ(second.Load(TileScene(with(7))), "");
    ASSERT_EQ(other.Load(TileScene(with(8))), "");
    const auto a = Codes(first.Tile("Tile")), b = Codes(second.Tile("Tile")), c = Codes(other.Tile("Tile"));
    EXPECT_EQ(a, b) << "same seed, same heights";
    EXPECT_NE(a, c) << "another seed, other heights";
    const auto [lo, hi] = std::minmax_element(a.begin(), a.end());
    // Base 0.1 plus an amplitude of 0.8 bounds the noise to fractions 0.1 to 0.9 of the height.
    // The limits are turned into codes because the tile stores codes.
    EXPECT_GE(*lo, HeightCodeOfFraction(0.1f));
    EXPECT_LE(*hi, HeightCodeOfFraction(0.9f));
    EXPECT_GT(*hi - *lo, 2000) << "the noise has relief";

    // Noise lives in world space: a neighbour with the same description continues it.
    ASSERT_EQ(first.Load(TileScene(with(7), 64, 0, "East")), "");
    // The second load adds to the first world, so both tiles can be found in it. East's corner at
    // x = 64 is exactly one tile width from Tile's, which makes the two neighbours by grid
    // position.
    TerrainTile &west = first.Tile("Tile"), &east = first.Tile("East");
    ASSERT_EQ(west.right(), &east);
    // Column 32 is the last of west's 33 and column 0 the first of east's. The positions must be
    // equal exactly, height included, with no allowance for rounding.
    for (int j = 0; j < 33; ++j) EXPECT_EQ(west.VertexPosition(32, j), east.VertexPosition(0, j)) << j;
}

TEST(TerrainSceneHeights, SixteenBitPngAndRawFiles) {
    TerrainScene s;
    std::vector<std::uint16_t> samples(9 * 9);
    // Each sample is different, so a flipped or transposed read cannot pass. The largest product,
    // 80 * 809 = 64720, still fits in 16 bits.
    for (int i = 0; i < 81; ++i) samples[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i * 809);
    // The last sample becomes the largest 16-bit value, to test the top of the height range at
    // vertex (8, 8).
    samples[80] = 65535;
    // Both files are in place before Load, because the checks read the finished heights straight
    // after it. They hold the same samples in opposite byte orders: high byte first in the PNG,
    // low byte first in the raw file.
    WriteBytes(s.AssetRoot() / "heights/hill.png", MakePng(9, 9, 1, 16, samples));
    WriteBytes(s.AssetRoot() / "heights/hill.r16", MakeRaw(samples));
    // The Raw tile is at x = 100, well clear of the 16 m wide Png tile, so the two do not touch.
    ASSERT_EQ(s.Load(R"({"objects": [)"
                     R"({"name": "Png", "components": [{"type": "TerrainTile", "fields": {"terrainData":
                          {"size": [16, 8, 16], "heightmapResolution": 9, "heights": {"file": "heights/hill.png"}}}}]},)"
                     R"({"name": "Raw", "position": [100, 0, 0], "components": [{"type": "TerrainTile", "fields": {"terrainData":
                          {"size": [16, 8, 16], "heightmapResolution": 9, "heights": {"file": "heights/hill.r16"}}}}]}]})"),
              "");
    for (const char* name : {"Png", "Raw"}) {
        const TerrainTile& t = s.Tile(name);
        for (int i = 0; i < 81; ++i)
            ASSERT_EQ(t.terrainData->heightCodes()[static_cast<std::size_t>(i)], HeightCodeOfFileSample(samples[static_cast<std::size_t>(i)]))
                << name << " " << i;
        EXPECT_NEAR(t.terrainData->GetHeight(8, 8), 8, 1e-3) << "the largest sample is the top of the range";
        EXPECT_EQ(t.terrainData->GetHeight(0, 0), 0);
        // Vertex (3, 1) is sample 1 * 9 + 3 = 12, worth 12 * 809 = 9708 of 65535, or about 1.185 m
        // of 8 m. Swapped axes would read sample 28 instead.
        EXPECT_NEAR(t.terrainData->GetHeight(3, 1), 8 * (12 * 809) / 65535.0f, 2 * 8 / 65535.0f) << "first row at -z";
    }
    EXPECT_EQ(s.world.log().Count(LogLevel::Error), 0u);
}

TEST(TerrainSceneHeights, LayersNamedByOneFileAreOneLayer) {
    TerrainScene s;
    const std::string layer = R"({"type": "TerrainLayer", "fields": {"name": "Rock", "tileSize": [8, 8]}})";
    WriteBytes(s.AssetRoot() / "layers/rock.json", {layer.begin(), layer.end()});
    // The first entry is a path and the second an inline object. Both layers are called Rock,
    // which shows that the name does not decide whether two layers are one.
    const std::string data = R"({"heightmapResolution": 3, "layers": ["layers/rock.json", {"name": "Rock"}]})";
    ASSERT_EQ(s.Load(TileScene(data, 0, 0, "A")), "");
    // A second scene in the same world: sharing has to hold across separate loads, not just within
    // one scene text.
    ASSERT_EQ(s.Load(TileScene(data, 64, 0, "B")), "");
    const auto &a = s.Tile("A").terrainData->terrainLayers(), &b = s.Tile("B").terrainData->terrainLayers();
    ASSERT_EQ(a.size(), 2u);
    // The list elements are pointers, so this compares identity and not field values.
    EXPECT_EQ(a[0], b[0]) << "the same file is the same layer";
    EXPECT_NE(a[1], b[1]) << "inline layers are each their own, even with equal fields";
    EXPECT_EQ(a[0]->tileSize, Vector2(8, 8));
}

TEST(TerrainSceneHeights, MalformedInputsAreNamed) {
    std::vector<std::uint16_t> nine(81, 1000);
    // One faulty description. An empty `file` means that nothing is written, either because the
    // heights are inline or because the file is meant to be missing.
    struct Case {
        const char* what;
        std::string file;                 // written under the asset root when not empty
        std::vector<std::uint8_t> bytes;
        std::string data;                 // the terrainData object
        std::vector<std::string> expect;  // parts of the one error logged
    };
    const std::string nineBy = R"("size": [16, 8, 16], "heightmapResolution": 9, )";
    // The sizes follow from a 9 x 9 map: 81 samples of 2 bytes need 162 bytes and 80 give 160,
    // while the colour PNG needs 81 * 3 = 243 samples. In the out-of-range case, entry 4 is 17 on
    // a tile only 8 high. A resolution of 30 lies between the valid 17 and 33, and the larger is
    // used.
    const Case cases[] = {
        {"raw of the wrong length", "h/short.raw", MakeRaw(std::vector<std::uint16_t>(80, 5)),
         "{" + nineBy + R"("heights": {"file": "h/short.raw"}})", {"h/short.raw", "holds 160 bytes", "needs 162"}},
        {"PNG of another size", "h/big.png", MakePng(17, 17, 1, 16, std::vector<std::uint16_t>(289, 7)),
         "{" + nineBy + R"("heights": {"file": "h/big.png"}})", {"h/big.png", "is 17 x 17", "needs 9 x 9"}},
        {"8-bit PNG", "h/eight.png", MakePng(9, 9, 1, 8, nine), "{" + nineBy + R"("heights": {"file": "h/eight.png"}})",
         {"h/eight.png", "16 bits per sample"}},
        {"colour PNG", "h/rgb.png", MakePng(9, 9, 3, 16, std::vector<std::uint16_t>(243, 9)),
         "{" + nineBy + R"("heights": {"file": "h/rgb.png"}})", {"h/rgb.png", "greyscale", "3 channels"}},
        {"not a PNG", "h/junk.png", {1, 2, 3, 4, 5, 6, 7, 8, 9}, "{" + nineBy + R"("heights": {"file": "h/junk.png"}})",
         {"h/junk.png", "not a readable PNG"}},
        {"missing file", "", {}, "{" + nineBy + R"("heights": {"file": "h/none.png"}})", {"h/none.png", "cannot open"}},
        {"too few values", "", {}, R"({"size": [16, 8, 16], "heightmapResolution": 3, "heights": {"values": [1, 2]}})",
         {"Tile: TerrainTile", "2 values given", "3 x 3 = 9"}},
        {"value out of range", "", {}, R"({"size": [16, 8, 16], "heightmapResolution": 3, "heights": {"values": [0, 0, 0, 0, 17, 0, 0, 0, 0]}})",
         {"heights/values/4", "outside 0"}},
        {"two sources", "", {}, R"({"heightmapResolution": 3, "heights": {"values": [0, 0, 0, 0, 0, 0, 0, 0, 0], "noise": {}}})",
         {"only one of values, noise and file"}},
        {"bad noise", "", {}, R"({"heightmapResolution": 3, "heights": {"noise": {"wavelength": 0}}})",
         {"heights/noise/wavelength", "above 0"}},
        {"resolution not 2^n + 1", "", {}, R"({"heightmapResolution": 30})", {"heightmapResolution: 30", "using 33"}},
    };
    // A new scene for each case keeps the error count and the log's last entry tied to that case
    // alone.
    for (const Case& c : cases) {
        TerrainScene s;
        if (!c.file.empty()) WriteBytes(s.AssetRoot() / c.file, c.bytes);
        // The scene itself still loads: a bad height source is logged by the tile and does not
        // fail the reader.
        ASSERT_EQ(s.Load(TileScene(c.data)), "") << c.what;
        const auto& entries = s.world.log().entries();
        ASSERT_EQ(s.world.log().Count(LogLevel::Error), 1u) << c.what;
        // This takes the newest log entry, so the error must also be the last thing logged during
        // the load.
        const std::string& text = entries.back().text;
        for (const std::string& part : c.expect) EXPECT_NE(text.find(part), std::string::npos) << c.what << ": " << text;
        const TerrainTile& t = s.Tile("Tile");
        // A rejected source must leave no partial heights behind, so each code is still 0.
        for (std::uint16_t code : t.terrainData->heightCodes()) ASSERT_EQ(code, 0) << c.what << ": the tile stays flat";
    }
    // The message names the file and the JSON location of the member, and the tile.
    {
        TerrainScene s;
        ASSERT_EQ(s.Load(TileScene(R"({"heightmapResolution": -5})")), "");
        ASSERT_EQ(s.world.log().Count(LogLevel::Error), 1u);
        const std::string& text = s.world.log().entries().back().text;
        EXPECT_NE(text.find("terrain-test.json: /objects/0/components/0/fields/terrainData/heightmapResolution: -5"),
                  std::string::npos) << text;
        EXPECT_NE(text.find("(Tile: TerrainTile)"), std::string::npos) << text;
    }
    // A field of the wrong kind is the scene reader's error, with the JSON location.
    TerrainScene s;
    // Here Load returns the message itself, because the reader fails before any object is attached
    // to the world.
    const std::string error = s.Load(TileScene(R"({"heightmapResolution": "big"})"));
    EXPECT_NE(error.find("terrain-test.json"), std::string::npos) << error;
    EXPECT_NE(error.find("heightmapResolution"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine::terrain_test
