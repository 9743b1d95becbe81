// Copy-paste stamps putting stored pieces back: heights from known bytes, layers remapped onto
// a tile's own order, holes in the first composition, and the scale snapped to whole texels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "copy_world.hpp"
#include "engine/gpu/gpu_device.hpp"
#include "terrain/core/occlusion_data.hpp"
#include "terrain/core/splat_stamps.hpp"
#include "terrain/core/stamp_data.hpp"

namespace rivlo::test {
namespace {

using engine::TerrainTile;
using engine::TextureFormat;
using engine::Vector3;

std::shared_ptr<engine::TerrainLayer> NamedLayer(const std::string& name) {
    auto l = std::make_shared<engine::TerrainLayer>();
    l->name = name;
    return l;
}

int ErrorsWith(ComposerWorld& w, const std::string& text) {
    const auto errors = w.Errors();
    return static_cast<int>(std::count_if(errors.begin(), errors.end(),
                                          [&](const std::string& e) { return e.find(text) != std::string::npos; }));
}

// One layer paste called directly on a tile, as the composer calls it, from maps filled by
// `orig`; the results are left in `index` and `weight`.
struct LayerPaste {
    explicit LayerPaste(ComposerWorld& w, TerrainTile& tile) : gpu(w.world.gpu()), od(&tile, 512), data(&tile, 0, nullptr, nullptr, nullptr, nullptr) {
        const int ra = tile.terrainData->alphamapResolution;
        for (auto*& t : maps) t = gpu.GetTemporary({ra, ra, TextureFormat::RGBA8});
    }
    ~LayerPaste() {
        for (auto* t : maps) gpu.ReleaseTemporary(t);
        od.Dispose();
    }
    bool Run(CopyPasteStamp& s) { return s.ApplyTextureStamp(maps[0], maps[1], maps[2], maps[3], data, od); }
    LayerTexel Result(int x, int y) const { return DecodeLayerTexel(maps[1]->Load(x, y), maps[3]->Load(x, y)); }

    engine::GpuDevice& gpu;
    OcclusionData od;
    TextureData data;
    engine::RenderTexture* maps[4]{};  // index src, index dest, weight src, weight dest
};

TEST(CopyPasteStamp, PastesHeightsFromKnownBytesAtItsPlace) {
    ComposerWorld w;
    w.Grid(1, 1, {64, 20, 64}, 33);  // vertices every 2 m; RealHeight 40 m
    TerrainTile& t = *w.tiles[0];
    auto heights = Map(8, 8, TextureFormat::R16);
    for (int l = 0; l < 8; ++l)
        for (int k = 0; k < 8; ++k) heights->StoreChannel(k, l, 0, engine::DecodeUNorm16(static_cast<std::uint16_t>(3000 * k + 500 * l + 7)));
    auto copy = CopyStamp::Create(heights.get(), nullptr, nullptr, nullptr, {}, {0.25f, 0.01f});
    // The piece starts at vertex (4, 6) and covers 8 × 8 vertices; its bottom is 5 m up.
    AddPaste(w, copy, {16, 5, 20}, {16, 16});
    w.Tick();

    for (int z = 0; z < 33; ++z)
        for (int x = 0; x < 33; ++x) {
            const int k = x - 4, l = z - 6;
            float expected = 0;
            if (k >= 0 && k < 8 && l >= 0 && l < 8)
                expected = 5.0f / 40.0f + engine::DecodeUNorm16(static_cast<std::uint16_t>(3000 * k + 500 * l + 7)) * 0.25f + 0.01f;
            EXPECT_NEAR(ComposerWorld::HeightAt(t, x, z), expected, 1.0f / 65535.0f) << x << "," << z;
        }
    EXPECT_TRUE(w.Errors().empty());
}

TEST(CopyPasteStamp, RemapsTheCopysLayersOntoATileWithAnotherOrder) {
    ComposerWorld w;
    w.Grid(1, 1, {64, 20, 64}, 33);  // 32 alpha cells of 2 m
    TerrainTile& t = *w.tiles[0];
    auto a = NamedLayer("A"), b = NamedLayer("B"), c = NamedLayer("C");
    std::unique_ptr<engine::Texture> index, weight;
    // Copy positions: 1 (B) in the west half, 0 (A) in the east half.
    LayerMaps(8, 8, [](int x, int, LayerTexel& texel) { x < 4 ? texel.Add(1, 1) : texel.Add(0, 1); }, index, weight);
    auto copy = CopyStamp::Create(nullptr, index.get(), weight.get(), nullptr, {a, b}, {1, 0});
    CopyPasteStamp& s = AddPaste(w, copy, {24, 0, 24}, {16, 16});  // cells 8 … 15
    w.Tick();
    t.terrainData->SetTerrainLayers({b, c});  // the composition gave the tile the copy's layers
    s.Initialize();

    LayerPaste paste(w, t);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {  // every current texel 100 % C
            paste.maps[0]->Store(x, y, {1 / 255.0f, 0, 0, 0});
            paste.maps[2]->Store(x, y, {1, 0, 0, 0});
        }
    ASSERT_TRUE(paste.Run(s));
    EXPECT_EQ(s.channels[0], -1.0f);
    EXPECT_EQ(s.channels[1], 0.0f);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const LayerTexel r = paste.Result(x, y);
            const bool pastedB = x >= 8 && x < 12 && y >= 8 && y < 16;
            // B lands on the tile's position 0; A, which the tile lacks, leaves the texel alone.
            EXPECT_NEAR(r.WeightOf(0), pastedB ? 1.0f : 0.0f, 1e-6f) << x << "," << y;
            EXPECT_NEAR(r.WeightOf(1), pastedB ? 0.0f : 1.0f, 1e-6f) << x << "," << y;
        }
    s.Dispose();
}

TEST(CopyPasteStamp, LogsTooManyLayersOncePerTilePaste) {
    ComposerWorld w;
    w.Grid(2, 1, {64, 20, 64}, 33);
    std::vector<std::shared_ptr<engine::TerrainLayer>> layers;
    for (int i = 0; i < 33; ++i) layers.push_back(NamedLayer("L" + std::to_string(i)));
    std::unique_ptr<engine::Texture> index, weight;
    LayerMaps(4, 4, [](int, int, LayerTexel& texel) { texel.Add(0, 1); }, index, weight);
    CopyPasteStamp& s = AddPaste(w, CopyStamp::Create(nullptr, index.get(), weight.get(), nullptr, layers, {1, 0}),
                                 {64, 0, 32}, {16, 16});
    s.channels.fill(7);
    w.Tick();
    s.Initialize();
    const int before = ErrorsWith(w, CopyPasteStamp::kTooManyLayers);
    for (TerrainTile* tile : w.tiles) {
        tile->terrainData->SetTerrainLayers({layers[31], layers[32]});
        LayerPaste paste(w, *tile);
        EXPECT_TRUE(paste.Run(s));
    }
    EXPECT_EQ(ErrorsWith(w, CopyPasteStamp::kTooManyLayers) - before, 2);
    // Only the first 32 layers are remapped: layer 31 is the tile's position 0.
    EXPECT_EQ(s.channels[30], -1.0f);
    EXPECT_EQ(s.channels[31], 0.0f);
    s.Dispose();
}

TEST(CopyPasteStamp, SnapsItsScaleToWholeTexelsForEachPasteAndPutsItBack) {
    ComposerWorld w;
    w.Grid(1, 1, {1000, 100, 1000}, 513);  // 512 alpha cells of 1.953125 m
    TerrainTile& t = *w.tiles[0];
    auto a = NamedLayer("A");
    t.terrainData->SetTerrainLayers({a});
    std::unique_ptr<engine::Texture> index, weight;
    LayerMaps(4, 4, [](int, int, LayerTexel& texel) { texel.Add(0, 1); }, index, weight);
    auto flat = Map(4, 4, TextureFormat::R16);
    CopyPasteStamp& s = AddPaste(w, CopyStamp::Create(flat.get(), index.get(), weight.get(), nullptr, {a}, {1, 0}),
                                 {500, 0, 500}, {100, 100});
    w.Tick();
    s.Initialize();
    LayerPaste paste(w, t);
    ASSERT_TRUE(paste.Run(s));
    // The pass saw 51 cells (99.609375 m): its matrix scales tile uv by size / scale.
    EXPECT_FLOAT_EQ(s.splatPaste->GetMatrix("_Transform").m[0][0], 1000.0f / 99.609375f);
    EXPECT_FLOAT_EQ(s.splatPaste->GetMatrix("_Transform").m[1][1], 1000.0f / 99.609375f);
    EXPECT_EQ(s.transform().localScale(), Vector3(100, 1, 100));
    EXPECT_FLOAT_EQ(s.GetBounds().extents.x, 50.0f);

    // Heights snap to whole vertex spacings (512 of them span the tile), the same 99.609375.
    engine::GpuDevice& gpu = w.world.gpu();
    engine::RenderTexture* source = gpu.GetTemporary({513, 513, TextureFormat::R16});
    engine::RenderTexture* dest = gpu.GetTemporary({513, 513, TextureFormat::R16});
    HeightmapData heights(&t);
    ASSERT_TRUE(s.ApplyHeightStamp(source, dest, heights, paste.od));
    EXPECT_FLOAT_EQ(s.heightStamp->material->GetMatrix("_Transform").m[0][0], 1000.0f / 99.609375f);
    EXPECT_EQ(s.transform().localScale(), Vector3(100, 1, 100));
    gpu.ReleaseTemporary(source);
    gpu.ReleaseTemporary(dest);

    s.pixelQuantization = false;
    ASSERT_TRUE(paste.Run(s));
    EXPECT_FLOAT_EQ(s.splatPaste->GetMatrix("_Transform").m[0][0], 10.0f);
    s.Dispose();
}

TEST(CopyPasteStamp, FindClosestDivisible) {
    struct Case {
        float value, increment, expected;
    };
    for (Case c : {Case{10, 4, 12}, Case{9, 4, 8}, Case{100, 1.953125f, 99.609375f}, Case{101, 1.953125f, 101.5625f},
                   Case{12, 4, 12}, Case{-3, 2, -2}, Case{0.4f, 1, 0}, Case{5, 0, 5}})
        EXPECT_FLOAT_EQ(CopyPasteStamp::FindClosestDivisible(c.value, c.increment), c.expected)
            << c.value << " by " << c.increment;
}

TEST(CopyPasteStamp, PastesHolesInTheFirstComposition) {
    ComposerWorld w;
    w.Grid(1, 1);  // 32 hole cells of 3.125 m
    TerrainTile& t = *w.tiles[0];
    auto holes = Map(8, 8, TextureFormat::R8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) holes->StoreChannel(x, y, 0, x < 4 ? 0.0f : 1.0f);
    CopyPasteStamp& s = AddPaste(w, CopyStamp::Create(nullptr, nullptr, nullptr, holes.get(), {}, {1, 0}),
                                 {37.5f, 0, 37.5f}, {25, 25});  // cells 8 … 15
    s.applyHoles = true;
    ASSERT_FALSE(s.stamp->holeMap);  // nothing unpacked before the composition
    w.Tick();
    for (int z = 0; z < 32; ++z)
        for (int x = 0; x < 32; ++x)
            EXPECT_EQ(t.terrainData->holesTexture().LoadChannel(x, z, 0) < 0.5f, x >= 8 && x < 12 && z >= 8 && z < 16) << x << "," << z;
}

TEST(CopyPasteStamp, AHolePasteThatCannotRunKeepsEarlierHoles) {
    ComposerWorld w;
    w.Grid(1, 1);
    w.AddModifier<HoleStamp>("everywhere");  // no filters, global: every cell a hole
    auto holes = Map(8, 8, TextureFormat::R8);
    auto copy = CopyStamp::Create(nullptr, nullptr, nullptr, holes.get(), {}, {1, 0});
    copy->holeData = "AAAA";  // base64, but 3 bytes for 64 texels
    CopyPasteStamp& s = AddPaste(w, copy, {50, 0, 50}, {25, 25});
    s.applyHoles = true;
    w.Tick();
    const engine::RenderTexture& cut = w.tiles[0]->terrainData->holesTexture();
    EXPECT_EQ(cut.LoadChannel(16, 16, 0), 0.0f);
    EXPECT_EQ(cut.LoadChannel(0, 0, 0), 0.0f);
    EXPECT_EQ(ErrorsWith(w, "CopyStamp: holeData: holds 3 bytes, 64 expected"), 1);
}

TEST(CopyPasteStamp, ANewStampGetsAHiddenDisabledCompanionAndMovesToTheGroundOnce) {
    ComposerWorld w;
    w.Grid(1, 1);
    engine::SceneObject& o = w.world.CreateObject("paste", &w.composerObject->transform());
    o.SetActive(false);
    CopyPasteStamp& s = o.AddComponent<CopyPasteStamp>();
    s.stamp = CopyStamp::Create(nullptr, nullptr, nullptr, nullptr, {}, {1, 0});
    o.transform().SetPosition({10, 7, 10});
    o.SetActive(true);
    ASSERT_NE(s.heightStamp, nullptr);
    EXPECT_EQ(s.heightStamp, o.GetComponent<HeightStamp>());
    EXPECT_FALSE(s.heightStamp->enabled());
    EXPECT_EQ(s.heightStamp->falloff.filterType, FalloffFilter::FilterType::Box);
    EXPECT_EQ(s.heightStamp->mode, CombineMode::Max);
    EXPECT_EQ(o.transform().position(), Vector3(10, 0, 10));  // version 0 with a Max companion
    EXPECT_EQ(s.version, 2);

    o.transform().SetPosition({10, 7, 10});
    s.SetEnabled(false);
    s.SetEnabled(true);
    EXPECT_EQ(o.transform().position(), Vector3(10, 7, 10));
    w.Tick();
    // The companion is no modifier of its own: only the paste was gathered.
    EXPECT_EQ(w.composer->heightmapModifiers.size(), 1u);
}

}  // namespace
}  // namespace rivlo::test
