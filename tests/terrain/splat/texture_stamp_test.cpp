// Texture stamps painting tiles through the composer: filters, hierarchy precedence, layer
// lists with and without keepLayersInSync, and the raster into the tiles' alpha maps.
#include <gtest/gtest.h>

#include "splat_world.hpp"
#include "terrain/core/layer_texel.hpp"

namespace rivlo::test {
namespace {

using engine::TerrainTile;

// The right half of the first tile (x from 50 m) raised to 25 m; the rest at 0.
void RaiseRightHalf(ComposerWorld& w, float add = 0.25f) {
    auto& raise = w.AddModifier<TestHeightModifier>("raise");
    // The box runs from 125 - 75 = 50 m to 200 m in x; the large y and z extents keep those axes
    // from limiting it.
    raise.box.center = {125, 0, 50};
    raise.box.extents = {75, 1000, 1000};
    raise.add = add;
}

// Rock is added before grass, so it is painted last, over a tile already covered in grass, and its
// height filter decides where the grass shows through.
TEST(TextureStamp, AHeightFilterPaintsLayerOneAboveAndLeavesLayerZeroBelow) {
    ComposerWorld w;
    w.composer->options.settings.keepLayersInSync = true;  // names order the layers: grass 0, rock 1
    w.Grid(1, 1);
    RaiseRightHalf(w);
    TextureStamp& rock = AddTextureStamp(w, "rock", Layer("rock"));
    rock.filterSet.heightFilter.enabled = true;
    rock.filterSet.heightFilter.range = {10, 500};  // metres above the tile
    rock.filterSet.heightFilter.smoothness = {2, 2};
    AddTextureStamp(w, "grass", Layer("grass"));
    w.Tick();

    const TerrainTile& t = *w.tiles[0];
    ASSERT_EQ(t.terrainData->terrainLayers().size(), 2u);
    EXPECT_EQ(t.terrainData->terrainLayers()[0]->name, "grass");
    const int n = t.terrainData->alphamapResolution;
    int low = 0, high = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int grass = AlphaCode(t, x, y, 0), stone = AlphaCode(t, x, y, 1);
            // The two shares make up the whole texel; each is rounded to 8 bits by itself, hence
            // the slack of 2 codes.
            EXPECT_NEAR(grass + stone, 255, 2) << x << "," << y;
            // The step lies between vertices 15 and 16 (x = 46.9 m and 50 m): cells 14 .. 16
            // read heights across it; the others are exact.
            if (x < 14) {
                EXPECT_EQ(grass, 255) << x << "," << y;
                ++low;
            } else if (x > 16) {
                EXPECT_EQ(stone, 255) << x << "," << y;
                ++high;
            }
        }
    // The counts keep the test from passing on a map too narrow to have texels on both sides of
    // the step.
    EXPECT_GT(low, 0);
    EXPECT_GT(high, 0);
}

// Both stamps have full strength. The later one, b, is painted first and a then takes the whole
// texel, so the second layer stays in the list with a weight of 0.
TEST(TextureStamp, TheFirstInTheHierarchyWins) {
    ComposerWorld w;
    w.Grid(1, 1);
    auto first = Layer("first"), second = Layer("second");
    AddTextureStamp(w, "a", first);
    TextureStamp& b = AddTextureStamp(w, "b", second);
    b.filterSet.weight = 1;
    w.Tick();
    const TerrainTile& t = *w.tiles[0];
    ASSERT_EQ(t.terrainData->terrainLayers(), (TerrainLayerList{first, second}));
    for (int y = 0; y < 32; y += 7)
        for (int x = 0; x < 32; x += 5) {
            EXPECT_EQ(AlphaCode(t, x, y, 0), 255);
            EXPECT_EQ(AlphaCode(t, x, y, 1), 0);
        }
}

TEST(TextureStamp, HalfStrengthStampsShareTheTexel) {
    ComposerWorld w;
    w.Grid(1, 1);
    auto a = Layer("a"), b = Layer("b"), c = Layer("c");
    AddTextureStamp(w, "a", a).filterSet.weight = 0.5f;
    AddTextureStamp(w, "b", b).filterSet.weight = 0.5f;
    AddTextureStamp(w, "c", c);
    w.Tick();
    // c paints everything, then b takes half, then a half of what is left.
    const TerrainTile& t = *w.tiles[0];
    // In weights, c starts at 1; b leaves b 0.5 and c 0.5; a leaves a 0.5, b 0.25 and c 0.25. As
    // codes, 0.5 * 255 = 127.5 gives 128 and 0.25 * 255 = 63.75 gives 64, with 1 code of slack for
    // rounding.
    EXPECT_NEAR(AlphaCode(t, 3, 3, 0), 128, 1);
    EXPECT_NEAR(AlphaCode(t, 3, 3, 1), 64, 1);
    EXPECT_NEAR(AlphaCode(t, 3, 3, 2), 64, 1);
}

// Covers two cases in which ApplyTextureStamp must return false: a stamp with no layer, and a
// layer that the tile's list lacks.
TEST(TextureStamp, WithoutALayerOrOffTheTileItDoesNotSwap) {
    ComposerWorld w;
    w.Grid(1, 1);
    TextureStamp& none = AddTextureStamp(w, "none", nullptr);
    w.Tick();
    EXPECT_TRUE(w.tiles[0]->terrainData->terrainLayers().empty());  // the empty reference is dropped
    EXPECT_EQ(w.tiles[0]->terrainData->alphamapTextureCount(), 0);
    engine::RenderTexture* rt = w.world.gpu().GetTemporary({4, 4, engine::TextureFormat::RGBA8});
    TextureData data(w.tiles[0], 0, nullptr, nullptr, nullptr, nullptr);
    OcclusionData od(w.tiles[0], 512);
    // Called outside a composition, the stamp is set up and torn down by hand: Initialize before
    // the first apply, Dispose after the last.
    none.Initialize();
    EXPECT_FALSE(none.ApplyTextureStamp(rt, rt, rt, rt, data, od));
    // The tick has left the tile's list empty, so this layer has no index there and channelIndex
    // ends at -1.
    none.layer = Layer("elsewhere");
    EXPECT_FALSE(none.ApplyTextureStamp(rt, rt, rt, rt, data, od));
    EXPECT_EQ(none.channelIndex, -1);
    none.Dispose();
    od.Dispose();
    w.world.gpu().ReleaseTemporary(rt);
}

// Applies one stamp straight to small maps without a tick, so the layer list set here by hand
// stays as it is and rock is found at index 1.
TEST(TextureStamp, TheTextureLockKeepsTexelsAndATextureFilterWithoutItsTableIsNoFilter) {
    ComposerWorld w;
    w.Grid(1, 1);
    auto rock = Layer("rock");
    w.tiles[0]->terrainData->SetTerrainLayers({Layer("grass"), rock});
    TextureStamp& s = AddTextureStamp(w, "rock", rock);
    // The texture stamp hands its texture filters no table: the filter is off, not "nothing".
    s.filterSet.textureFilterEnabled = true;
    // With 0 for other textures and no entries listed, a filter that did run would pass nothing;
    // the full weight at texel (0, 0) shows that it is off.
    s.filterSet.otherTextureWeight = 0;
    s.Initialize();
    engine::GpuDevice& g = w.world.gpu();
    const engine::TextureDesc d{4, 4, engine::TextureFormat::RGBA8};
    auto index = g.CreateRenderTexture(d), weight = g.CreateRenderTexture(d);
    auto indexOut = g.CreateRenderTexture(d), weightOut = g.CreateRenderTexture(d);
    // The w channel of the weight map carries the lock, the share of the texel a stamp may not
    // repaint.
    weight->Store(1, 1, {0, 0, 0, 1});     // locked
    weight->Store(2, 1, {0, 0, 0, 0.5f});  // half locked
    TextureData data(w.tiles[0], 0, nullptr, nullptr, nullptr, nullptr);
    OcclusionData od(w.tiles[0], 512);
    ASSERT_TRUE(s.ApplyTextureStamp(index.get(), indexOut.get(), weight.get(), weightOut.get(), data, od));
    EXPECT_EQ(s.channelIndex, 1);
    const auto rockAt = [&](int x, int y) { return DecodeLayerTexel(indexOut->Load(x, y), weightOut->Load(x, y)); };
    EXPECT_NEAR(rockAt(0, 0).WeightOf(1), 1.0f, 1e-6f);
    EXPECT_EQ(rockAt(1, 1).WeightOf(1), 0.0f);
    EXPECT_NEAR(rockAt(1, 1).lock, 1.0f, 1e-6f);
    // The lock of 0.5 is stored in 8 bits as 128 / 255 = 0.502, which leaves 0.498 for rock,
    // inside the tolerance.
    EXPECT_NEAR(rockAt(2, 1).WeightOf(1), 0.5f, 0.003f);
    s.Dispose();
    od.Dispose();
}

// Sand reaches just part of tile 0 and the middle stamp has no layer, yet both tiles must end up
// with the list dirt, sand.
TEST(TextureStamp, KeepLayersInSyncGivesEveryTileTheNameSortedListAndRaisesTheEventEveryTime) {
    ComposerWorld w;
    w.composer->options.settings.keepLayersInSync = true;
    w.Grid(2, 1);
    auto sand = Layer("sand"), dirt = Layer("dirt");
    TextureStamp& s = AddTextureStamp(w, "sand", sand);
    s.filterSet.falloffFilter.filterType = FalloffFilter::FilterType::Box;
    s.transform().SetPosition({50, 0, 50});
    s.transform().SetLocalScale({40, 1, 40});
    AddTextureStamp(w, "nothing", nullptr);
    AddTextureStamp(w, "dirt", dirt);
    std::vector<TerrainLayerList> raised;
    // The event is static and outlives this test, while the listener refers to the local vector,
    // so it has to be removed before the vector goes.
    const int id = Geoloom::OnTerrainLayersChanged.AddListener([&](const TerrainLayerList& l) { raised.push_back(l); });
    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    w.Tick();
    w.composer->Invalidate(std::nullopt, InvalidateType::All);  // nothing changes: raised again
    w.Tick();
    Geoloom::OnTerrainLayersChanged.RemoveListener(id);
    const TerrainLayerList sorted{dirt, sand};
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised[0], sorted);
    EXPECT_EQ(raised[1], sorted);
    for (TerrainTile* t : w.tiles) EXPECT_EQ(t->terrainData->terrainLayers(), sorted);
    // Sand only inside its box on tile 0; dirt (layer 0) everywhere else.
    EXPECT_EQ(AlphaCode(*w.tiles[0], 16, 16, 1), 255);
    // The box is 40 m wide about 50 m, so it spans 30 to 70 m. Texel 16 has its centre at 16.5 *
    // 100 / 32 = 51.6 m, inside; texel 2, at 7.8 m, is outside.
    EXPECT_EQ(AlphaCode(*w.tiles[0], 2, 2, 0), 255);
    EXPECT_EQ(AlphaCode(*w.tiles[1], 16, 16, 0), 255);

    // A tile holding the same layers in another order is rewritten.
    w.tiles[1]->terrainData->SetTerrainLayers({sand, dirt});
    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    w.Tick();
    EXPECT_EQ(w.tiles[1]->terrainData->terrainLayers(), sorted);
}

TEST(TextureStamp, WithoutSyncEachTileListsTheLayersThatReachItAndUnreachedTilesGetNone) {
    ComposerWorld w;
    w.Grid(2, 1);
    auto sand = Layer("sand");
    // This leftover list must be cleared, as the box spans 30 to 70 m in x and so misses the
    // second tile.
    w.tiles[1]->terrainData->SetTerrainLayers({Layer("old")});
    TextureStamp& s = AddTextureStamp(w, "sand", sand);
    s.filterSet.falloffFilter.filterType = FalloffFilter::FilterType::Box;
    s.transform().SetPosition({50, 0, 50});
    s.transform().SetLocalScale({40, 1, 40});
    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    w.Tick();
    EXPECT_EQ(w.tiles[0]->terrainData->terrainLayers(), TerrainLayerList{sand});
    EXPECT_TRUE(w.tiles[1]->terrainData->terrainLayers().empty());
    EXPECT_EQ(w.tiles[1]->terrainData->alphamapTextureCount(), 0);
}

// Composes the same scene with 1 and with 8 threads and compares the alpha maps byte for byte.
// Slope, noise and range falloff are mixed in to exercise several filters at once.
TEST(TextureStamp, AlphaMapsDoNotDependOnTheThreadCount) {
    std::vector<std::vector<std::byte>> results;
    for (int threads : {1, 8}) {
        ComposerWorld w(threads);
        w.Grid(2, 1, {100, 50, 100}, 65);
        RaiseRightHalf(w);
        TextureStamp& rock = AddTextureStamp(w, "rock", Layer("rock"));
        rock.filterSet.slopeFilter.enabled = true;
        rock.filterSet.weightNoise.noiseType = NoiseType::FBM;
        TextureStamp& sand = AddTextureStamp(w, "sand", Layer("sand"));
        sand.filterSet.falloffFilter.filterType = FalloffFilter::FilterType::Range;
        // The stamp is centred on the border between the tiles at x = 100 m, so its falloff is
        // painted on both.
        sand.transform().SetPosition({100, 0, 50});
        sand.transform().SetLocalScale({80, 1, 80});
        AddTextureStamp(w, "grass", Layer("grass"));
        w.composer->Invalidate(std::nullopt, InvalidateType::All);
        w.Tick();
        std::vector<std::byte> bytes;
        for (engine::TerrainTile* t : w.tiles) {
            const auto b = t->terrainData->alphamapTexture(0).Bytes();
            // The bytes are copied because the world is destroyed at the end of each pass, before
            // the comparison.
            bytes.insert(bytes.end(), b.begin(), b.end());
        }
        results.push_back(std::move(bytes));
    }
    EXPECT_EQ(results[0], results[1]);
}

// Nine layers at four per RGBA map need 3 maps, hence _COUNT_3. 513 texels at 8 threads per group
// need 65 groups a side: 64 would cover 512 and miss the last row and column.
TEST(RasterizeSplatMaps, NineLayersOn513AlphaMapsDispatchCount3Over65By65Groups) {
    ComposerWorld w;
    TerrainTile& t = w.AddTile("big", {0, 0, 0}, {100, 50, 100}, 33);
    t.terrainData->SetAlphamapResolution(513);
    w.composer->SyncTerrainList();
    auto& layers = w.AddModifier<TestTextureModifier>("layers");
    for (int i = 0; i < 9; ++i) layers.layers.push_back(Layer("l" + std::to_string(i)));
    w.world.gpu().Trace().SetEnabled(true);
    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    w.Tick();
    const std::string trace = w.world.gpu().Trace().ToString();
    EXPECT_NE(trace.find("dispatch \"GeoloomRasterToTerrain\" kernel \"CSMain\" [_COUNT_3] groups 65x65x1 threads 8x8x1"),
              std::string::npos)
        << trace.substr(0, 2000);
    EXPECT_EQ(t.terrainData->alphamapTextureCount(), 3);
    // Texel (512, 512) belongs to the 65th group in both directions, so a dispatch rounded down
    // would not reach it.
    EXPECT_EQ(AlphaCode(t, 512, 512, 0), 255);  // nothing painted: all layer 0

    // One layer: no count keyword.
    layers.layers.resize(1);
    // Cleared so that the search below cannot match a dispatch from the nine-layer pass.
    w.world.gpu().Trace().Clear();
    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    w.Tick();
    EXPECT_NE(w.world.gpu().Trace().ToString().find("dispatch \"GeoloomRasterToTerrain\" kernel \"CSMain\" [] groups 65x65x1"),
              std::string::npos);
}

TEST(TextureStamp, ACompositionReleasesEveryPooledTexture) {
    ComposerWorld w;
    w.Grid(2, 2);
    AddTextureStamp(w, "a", Layer("a")).filterSet.slopeFilter.enabled = true;
    // The mark is taken before the tick, so the check covers the textures drawn from the pool
    // during the composition and not those already out.
    const auto mark = w.world.gpu().Pool().BeginScope();
    w.Tick();
    EXPECT_TRUE(w.world.gpu().Pool().Outstanding(mark).empty());
}

}  // namespace
}  // namespace rivlo::test
