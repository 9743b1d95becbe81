// Copies from render textures into a tile's height, alpha and hole maps, and when the CPU
// copy follows.
#include <gtest/gtest.h>

#include "terrain_scene.hpp"

namespace engine::terrain_test {
namespace {

// Same size and R16 format as the map of the 33-vertex tile, so codes can be copied without
// conversion. The three flags appear in the expected trace as mips=0 rw=1 srgb=0.
const TextureDesc kHeightRt{33, 33, TextureFormat::R16, false, true, false};

// A slope and a bump, all below the top of the range (texel values 0 … 0.45).
Vector4 Hills(Vector2 uv, int, int) { return {0.05f + 0.3f * uv.x + 0.1f * uv.y * uv.y, 0, 0, 0}; }

// Each sync mode gets its own scene. The tile's texture must change at once in both, while the CPU
// heights and the listener follow at once only with HeightAndLod. The None run then syncs by hand,
// so both runs reach the same state and share the checks at the end of the loop.
TEST(TerrainHeightCopy, RoundTripThroughARenderTextureWithAndWithoutCpuSync) {
    for (TerrainHeightSync sync : {TerrainHeightSync::HeightAndLod, TerrainHeightSync::None}) {
        TerrainScene s;
        TerrainTile& tile = s.MakeTile("Tile", {10, 2, -5}, {64, 20, 64}, 33);
        TerrainData& data = *tile.terrainData;
        int heard = 0;
        // The comparison adds 1 or 0, so only height notifications are counted.
        data.AddSyncListener([&](TerrainSyncKind k) { heard += k == TerrainSyncKind::Heights; });

        RenderTexture* rt = s.Rendered(kHeightRt, Hills);
        s.gpu.SetActive(rt);
        // Switched on after the source has been rendered, so the trace holds the copy alone and
        // can be compared as a whole string.
        s.gpu.Trace().SetEnabled(true);
        ASSERT_TRUE(data.CopyActiveRenderTextureToHeightmap(s.gpu, {0, 0, 33, 33}, {0, 0}, sync)) << data.lastError();
        s.gpu.SetActive(nullptr);
        EXPECT_EQ(s.gpu.Trace().ToString(),
                  "copy region (0,0,33,33) at (0,0) src 33x33 R16 mips=0 rw=1 srgb=0 -> 33x33 R16 mips=0 rw=0 srgb=0\n")
            << "an exact GPU copy into the tile's texture";

        // The tile's texture holds exactly the codes that were rendered.
        const std::uint16_t* rendered = rt->DataU16();
        for (int i = 0; i < 33 * 33; ++i) ASSERT_EQ(data.heightmapTexture().DataU16()[i], rendered[i]) << i;

        const Vector3 v = tile.VertexPosition(20, 7);
        // The tile stands at y = 2 and is 20 high, so a texel of 0.25 would give 2 + 2 * 0.25 * 20
        // = 12.
        const float expected = 2 + 2 * rt->LoadChannel(20, 7, 0) * 20;  // texel value 0.5 = size y
        if (sync == TerrainHeightSync::HeightAndLod) {
            EXPECT_TRUE(data.IsHeightmapSynced());
            EXPECT_EQ(heard, 1);
        } else {
            EXPECT_FALSE(data.IsHeightmapSynced());
            EXPECT_EQ(heard, 0) << "no CPU update without sync";
            EXPECT_FLOAT_EQ(tile.SampleHeight(v), 2) << "CPU heights are still the old flat ones";
            s.Ticks(2);
            EXPECT_FLOAT_EQ(tile.SampleHeight(v), 2) << "and stay so over frames";
            data.SyncHeightmap();
            EXPECT_TRUE(data.IsHeightmapSynced());
            EXPECT_EQ(heard, 1);
        }
        // By now both modes must have the rendered codes on the CPU side, bit for bit, with
        // nothing lost on the way back from the texture.
        for (int i = 0; i < 33 * 33; ++i) ASSERT_EQ(data.heightCodes()[static_cast<std::size_t>(i)], rendered[i]) << i;
        EXPECT_NEAR(tile.SampleHeight(v), expected, 1e-4);
        EXPECT_NEAR(tile.VertexPosition(20, 7).y, expected, 1e-4);
        // Between vertices the height is bilinear.
        const Vector3 w = tile.VertexPosition(21, 8);
        // The midpoint of v and w is the centre of a cell, where each corner weighs a quarter, so
        // the bilinear height is the plain mean of the four.
        const float mid = (tile.VertexPosition(20, 7).y + tile.VertexPosition(21, 7).y + tile.VertexPosition(20, 8).y +
                           w.y) / 4;
        EXPECT_NEAR(tile.SampleHeight((v + w) * 0.5f), mid, 1e-4);
        s.gpu.ReleaseTemporary(rt);
    }
}

TEST(TerrainHeightCopy, ARegionLandsAtItsDestinationAndNothingElseChanges) {
    TerrainScene s;
    TerrainTile& tile = s.MakeTile("Tile", {0, 0, 0}, {32, 10, 32}, 17);
    TerrainData& data = *tile.terrainData;
    // Each texel has its own value, 0.01 * (x + 8 * y), so a shifted or transposed copy cannot
    // pass by chance.
    RenderTexture* rt = s.Rendered({8, 8, TextureFormat::R16F}, [](Vector2, int x, int y) {
        return Vector4{0.01f * static_cast<float>(x + 8 * y), 0, 0, 0};
    });
    // A half-float source converts through its values into the R16 map.
    ASSERT_TRUE(data.CopyRenderTextureToHeightmap(s.gpu, *rt, {2, 1, 3, 4}, {10, 12}, TerrainHeightSync::HeightAndLod))
        << data.lastError();
    for (int z = 0; z < 17; ++z)
        for (int x = 0; x < 17; ++x) {
            // The 3 x 4 region placed at (10, 12) covers x 10 to 12 and z 12 to 15.
            const bool inside = x >= 10 && x < 13 && z >= 12 && z < 16;
            // Maps the destination back to its source texel: (12, 15) comes from (4, 4), which was
            // rendered as 0.36. The expected code is built from the value read back, so half-float
            // rounding is already in it. Vertices outside keep the 0 of a new tile.
            const std::uint16_t want = inside ? EncodeUNorm16(rt->LoadChannel(x - 10 + 2, z - 12 + 1, 0)) : 0;
            ASSERT_EQ(data.heightCodes()[static_cast<std::size_t>(z * 17 + x)], want) << x << "," << z;
        }
    s.gpu.ReleaseTemporary(rt);
}

TEST(TerrainHeightCopy, AlphaMapAndHoleCopies) {
    TerrainScene s;
    TerrainTile& tile = s.MakeTile("Tile", {0, 0, 0}, {32, 10, 32}, 17);
    TerrainData& data = *tile.terrainData;
    // Matches the 16 x 16 source rendered below, so texels and weights pair up one to one.
    data.SetAlphamapResolution(16);
    std::vector<std::shared_ptr<TerrainLayer>> layers;
    for (const char* n : {"Grass", "Rock", "Sand", "Snow", "Mud", "Road"}) {
        layers.push_back(std::make_shared<TerrainLayer>());
        layers.back()->name = n;
    }
    data.SetTerrainLayers(layers);
    // Four layers share a texture, one per channel, so six layers need two.
    ASSERT_EQ(data.alphamapTextureCount(), 2);
    EXPECT_EQ(data.GetAlpha(3, 3, 0), 1) << "a tile that had no layers starts with the first one everywhere";

    RenderTexture* splat = s.Rendered({16, 16, TextureFormat::RGBA8}, [](Vector2 uv, int, int) {
        return Vector4{uv.x, 1 - uv.x, 0.25f, 0};
    });
    s.gpu.SetActive(splat);
    // Index 1 picks the second texture, which holds layers 4 and 5. The final true delays the CPU
    // sync.
    ASSERT_TRUE(data.CopyActiveRenderTextureToTexture(s.gpu, TerrainTextureKind::Alphamap, 1, {0, 0, 16, 16}, {0, 0}, true))
        << data.lastError();
    s.gpu.SetActive(nullptr);
    // The map counts as unsynced, yet the GetAlpha calls below must already return the copied
    // weights.
    EXPECT_FALSE(data.IsTextureSynced(TerrainTextureKind::Alphamap));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            ASSERT_EQ(data.GetAlpha(x, y, 4), splat->LoadChannel(x, y, 0));  // "Mud", channel 0 of texture 1
            ASSERT_EQ(data.GetAlpha(x, y, 5), splat->LoadChannel(x, y, 1));
            ASSERT_EQ(data.GetAlpha(x, y, 0), 1) << "texture 0 untouched";
        }
    data.SyncTexture(TerrainTextureKind::Alphamap);
    EXPECT_TRUE(data.IsTextureSynced(TerrainTextureKind::Alphamap));

    // The same list again changes nothing; a changed list keeps weights at kept positions.
    data.SetTerrainLayers(layers);
    EXPECT_EQ(data.GetAlpha(15, 0, 4), splat->LoadChannel(15, 0, 0));
    // Five layers still need the second texture, so it stays and only its channel 1, the place of
    // layer 5, is cleared.
    layers.resize(5);
    data.SetTerrainLayers(layers);
    EXPECT_EQ(data.alphamapTextureCount(), 2);
    EXPECT_EQ(data.GetAlpha(15, 0, 4), splat->LoadChannel(15, 0, 0));
    EXPECT_EQ(data.alphamapTexture(1).LoadChannel(15, 0, 1), 0) << "the dropped position is emptied";
    // Four layers fit into one texture, so the second goes away.
    layers.resize(4);
    data.SetTerrainLayers(layers);
    EXPECT_EQ(data.alphamapTextureCount(), 1);

    // Holes: 1 = solid; cells x 2..3, z 5 become holes.
    int heard = 0;
    // The count runs on through both hole copies: 1 after the explicit sync, 2 after the copy
    // without delay.
    data.AddSyncListener([&](TerrainSyncKind k) { heard += k == TerrainSyncKind::Holes; });
    // Holes belong to cells rather than vertices, so a map of 17 vertices per side takes 16 x 16
    // texels.
    RenderTexture* holes = s.Rendered({16, 16, TextureFormat::R8}, [](Vector2, int x, int y) {
        return Vector4{(x == 2 || x == 3) && y == 5 ? 0.0f : 1.0f, 0, 0, 0};
    });
    s.gpu.SetActive(holes);
    ASSERT_TRUE(data.CopyActiveRenderTextureToTexture(s.gpu, TerrainTextureKind::Holes, 0, {0, 0, 16, 16}, {0, 0}, true));
    EXPECT_FALSE(data.IsHole(2, 5)) << "delayed: the CPU copy waits for a sync";
    EXPECT_EQ(heard, 0);
    data.SyncTexture(TerrainTextureKind::Holes);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(data.IsHole(2, 5));
    EXPECT_TRUE(data.IsHole(3, 5));
    EXPECT_FALSE(data.IsHole(4, 5));
    EXPECT_FALSE(data.IsHole(2, 6));
    // Without delay the CPU copy follows at once.
    s.gpu.Clear(*holes, Color::White());
    ASSERT_TRUE(data.CopyActiveRenderTextureToTexture(s.gpu, TerrainTextureKind::Holes, 0, {0, 0, 16, 16}, {0, 0}, false));
    EXPECT_FALSE(data.IsHole(2, 5));
    EXPECT_EQ(heard, 2);
    // Cleared first, so that no released texture is left as the active one.
    s.gpu.SetActive(nullptr);
    for (RenderTexture* t : {splat, holes}) s.gpu.ReleaseTemporary(t);
}

// The bad copies run one after another on the same data, and the maps are checked once at the end,
// so a write by any of them would be seen.
TEST(TerrainHeightCopy, FaultyCopiesAreRefusedAndChangeNothing) {
    TerrainScene s;
    TerrainTile& tile = s.MakeTile("Tile", {0, 0, 0}, {32, 10, 32}, 17);
    TerrainData& data = *tile.terrainData;
    // The source is 0.3 rather than 0, so a height copy that wrote anything would leave a nonzero
    // code.
    RenderTexture* rt = s.Rendered({17, 17, TextureFormat::R16}, [](Vector2, int, int) { return Vector4{0.3f, 0, 0, 0}; });
    // A texel of 0 means a hole, so a hole copy that went through would show in the mask.
    RenderTexture* r8 = s.Rendered({16, 16, TextureFormat::R8}, [](Vector2, int, int) { return Vector4{0, 0, 0, 0}; });
    // The message is only a fragment, looked for anywhere in lastError. The copy is stored as a
    // callable so that it runs inside the loop, just before its error is read.
    struct Case {
        const char* what;
        std::function<bool()> copy;
        const char* message;
    };
    // The second region would reach column 4 + 17 = 21 of a 17-wide source, and the third would
    // end at 12 + 8 = 20 on a 17-wide map. The alpha copy fails because no layers were set.
    const Case cases[] = {
        {"no active texture",
         [&] { return data.CopyActiveRenderTextureToHeightmap(s.gpu, {0, 0, 17, 17}, {0, 0}, TerrainHeightSync::HeightAndLod); },
         "no render texture is active"},
        {"region outside the source",
         [&] { return data.CopyRenderTextureToHeightmap(s.gpu, *rt, {4, 0, 17, 17}, {0, 0}, TerrainHeightSync::HeightAndLod); },
         "outside the 17 x 17 source"},
        {"destination does not fit",
         [&] { return data.CopyRenderTextureToHeightmap(s.gpu, *rt, {0, 0, 8, 8}, {12, 0}, TerrainHeightSync::HeightAndLod); },
         "does not fit the 17 x 17 map"},
        {"no alpha maps",
         [&] { return data.CopyRenderTextureToTexture(s.gpu, *r8, TerrainTextureKind::Alphamap, 0, {0, 0, 16, 16}, {0, 0}, false); },
         "the tile has 0 alpha map textures"},
        {"second hole map",
         [&] { return data.CopyRenderTextureToTexture(s.gpu, *r8, TerrainTextureKind::Holes, 1, {0, 0, 16, 16}, {0, 0}, false); },
         "the tile has one"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.copy()) << c.what;
        EXPECT_NE(data.lastError().find(c.message), std::string::npos) << c.what << ": " << data.lastError();
    }
    for (std::uint16_t code : data.heightCodes()) ASSERT_EQ(code, 0);
    // The GPU texture is checked as well as the CPU codes, since a copy writes the texture first
    // and may leave the CPU side for later.
    for (int i = 0; i < 17 * 17; ++i) ASSERT_EQ(data.heightmapTexture().DataU16()[i], 0);
    for (std::uint8_t h : data.holeMask()) ASSERT_EQ(h, 0);
    for (RenderTexture* t : {rt, r8}) s.gpu.ReleaseTemporary(t);
}

TEST(TerrainScatterData, DataEditedInCodeBeforeItsTileGoesLiveKeepsTheEdits) {
    TerrainScene s;
    auto data = std::make_shared<TerrainData>();
    data->SetHeights(1, 1, 1, 1, std::vector<float>{0.25f});  // default maps: usable at once
    EXPECT_NEAR(data->GetNormalizedHeight(1, 1), 0.25f, 1e-4);
    data->SetHeightmapResolution(9);
    // Vertex (8, 8) is the last one at resolution 9.
    data->SetHeights(8, 8, 1, 1, std::vector<float>{1.0f});
    data->SetAlphamapResolution(4);
    data->SetTerrainLayers({std::make_shared<TerrainLayer>(), std::make_shared<TerrainLayer>()});
    data->SetAlpha(2, 2, 1, 0.5f);
    SceneObject& o = s.world.CreateObject("Tile");
    // The tile is built around the edited data, and going live must not reset the maps to their
    // defaults.
    TerrainTile& tile = o.AddComponent<TerrainTile>(data);
    EXPECT_NEAR(tile.SampleHeight(tile.VertexPosition(8, 8)), data->size.y, 1e-3);
    // Weights are stored in 8 bits, where 0.5 would be 127.5 steps, so one step of error is
    // allowed.
    EXPECT_NEAR(data->GetAlpha(2, 2, 1), 0.5f, 1 / 255.0f);
    // Follows from the 9 vertices per side, which enclose 8 cells; it was not set directly.
    EXPECT_EQ(data->holesResolution(), 8);
    EXPECT_EQ(s.world.log().Count(LogLevel::Error), 0u);
}

TEST(TerrainScatterData, PrototypesInstancesAndDetailLayers) {
    TerrainScene s;
    TerrainTile& tile = s.MakeTile("Tile", {0, 0, 0}, {32, 10, 32}, 17);
    TerrainData& data = *tile.terrainData;
    // Only this corner is raised, so snapping gives a tree at the corner 0.5 and one in the middle
    // 0.
    data.SetHeights(0, 0, 1, 1, std::vector<float>{0.5f});  // vertex (0, 0) at half the range

    data.SetTreePrototypes({TreePrototype{}, TreePrototype{nullptr, 0.5f, 1}});
    std::vector<TreeInstance> trees(3);
    trees[0].position = {0, 0.9f, 0};
    trees[1].position = {0.5f, 0.9f, 0.5f};
    trees[1].prototypeIndex = 1;
    trees[2].prototypeIndex = 7;  // no such prototype: dropped
    // With true, each y is replaced by the normalized terrain height, a fraction of the range
    // rather than units; with false, as below, the given 0.9 stays.
    data.SetTreeInstances(trees, true);
    ASSERT_EQ(data.treeInstanceCount(), 2);
    EXPECT_NEAR(data.treeInstances[0].position.y, 0.5f, 1e-4) << "snapped to the height under it";
    EXPECT_NEAR(data.treeInstances[1].position.y, 0, 1e-6);
    data.SetTreeInstances(trees, false);
    EXPECT_FLOAT_EQ(data.treeInstances[0].position.y, 0.9f);
    // One prototype leaves index 0 as the only valid one, so the tree with index 1 is dropped.
    data.SetTreePrototypes({TreePrototype{}});
    EXPECT_EQ(data.treeInstanceCount(), 1) << "instances of a removed prototype go";

    data.SetDetailResolution(8);
    DetailPrototype grass;
    grass.renderMode = DetailRenderMode::Grass;
    data.SetDetailPrototypes({grass});
    data.SetDetailScatterMode(DetailScatterMode::InstanceCountMode);
    std::vector<int> block = {1, 2, 3, 4, 5, 6};
    // The width of 3 splits the values into rows 1, 2, 3 and 4, 5, 6. Columns 6 and 7 exist at
    // resolution 8 but column 8 does not, so 3 and 6 are dropped and 1, 2, 4, 5 remain.
    data.SetDetailLayer(6, 6, 0, block, 3);  // 3 x 2 block, the last column falls outside
    EXPECT_EQ(data.GetDetailLayer(6, 6, 2, 2, 0), (std::vector<int>{1, 2, 4, 5}));
    data.SetDetailPrototypes({grass});
    EXPECT_EQ(data.GetDetailLayer(6, 6, 1, 1, 0), std::vector<int>{1}) << "an equal list keeps the layers";
    // One changed field is enough to make the list count as different.
    grass.density = 2;
    data.SetDetailPrototypes({grass});
    EXPECT_EQ(data.GetDetailLayer(6, 6, 1, 1, 0), std::vector<int>{0}) << "a different list resets them";
    // Reading is stricter than writing: a block 9 wide on a map of 8 returns nothing instead of
    // being clipped.
    EXPECT_TRUE(data.GetDetailLayer(0, 0, 9, 1, 0).empty());
}

}  // namespace
}  // namespace engine::terrain_test
