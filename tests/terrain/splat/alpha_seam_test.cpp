// Alpha seams: the layer remap between neighbours and a tile's border pulled from its
// neighbour through it.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "engine/gpu/sampler.hpp"
#include "splat_world.hpp"
#include "terrain/core/layer_texel.hpp"

namespace rivlo::test {
namespace {

using engine::RenderTexture;
using engine::Vector4;

TEST(AlphaSeams, ANeighbourWithABBesideATileWithBCRemapsToMinusOneZeroAndKeepsStaleEntries) {
    ComposerWorld w;
    w.Grid(2, 1);
    auto a = Layer("A"), b = Layer("B"), c = Layer("C");
    w.tiles[0]->terrainData->SetTerrainLayers({b, c});
    w.tiles[1]->terrainData->SetTerrainLayers({a, b});
    w.composer->indexRemap[2] = 7;
    w.composer->MapIndecies(0, *w.tiles[0], *w.tiles[1]);
    EXPECT_EQ(w.composer->indexRemap[0], -1.0f);
    EXPECT_EQ(w.composer->indexRemap[1], 0.0f);
    EXPECT_EQ(w.composer->indexRemap[2], 7.0f);
    EXPECT_EQ(Geoloom::FindIndex({b, c}, c), 1.0f);
    EXPECT_EQ(Geoloom::FindIndex({b, c}, nullptr), -1.0f);

    // A neighbour with more layers than the table holds fills the table and no more.
    TerrainLayerList many;
    for (int i = 0; i < 40; ++i) many.push_back(i == 35 ? b : Layer("x" + std::to_string(i)));
    w.tiles[1]->terrainData->SetTerrainLayers(many);
    w.composer->MapIndecies(0, *w.tiles[0], *w.tiles[1]);
    for (float v : w.composer->indexRemap) EXPECT_EQ(v, -1.0f);
}

TEST(AlphaSeams, TheBorderIsPulledFromTheNeighbourThroughTheRemap) {
    ComposerWorld w;
    w.Grid(2, 1);
    auto a = Layer("A"), b = Layer("B"), c = Layer("C");
    engine::TerrainTile& left = *w.tiles[0];
    engine::TerrainTile& right = *w.tiles[1];
    left.terrainData->SetTerrainLayers({b, c});
    right.terrainData->SetTerrainLayers({a, b});
    engine::GpuDevice& g = w.world.gpu();
    const engine::TextureDesc d{8, 8, engine::TextureFormat::RGBA8};
    auto li = g.CreateRenderTexture(d), lw = g.CreateRenderTexture(d);
    auto ri = g.CreateRenderTexture(d), rw = g.CreateRenderTexture(d);
    // Right tile: 70 % B, 30 % A (its position 0, the remainder) with a texture lock of 0.2.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            ri->Store(x, y, {1.0f / 255, 0, 0, 0});
            rw->Store(x, y, {0.7f, 0, 0, 0.2f});
            lw->Store(x, y, {0, 0, 0, 0});  // left: all B (its position 0)
            li->Store(x, y, {0, 0, 0, 0});
        }
    // Column 0 of the right tile differs from its other columns.
    for (int y = 0; y < 8; ++y) rw->Store(0, y, {0.4f, 0, 0, 0.2f});
    DataCache cache;
    cache.indexMaps[&left] = li.get();
    cache.weightMaps[&left] = lw.get();
    cache.indexMaps[&right] = ri.get();
    cache.weightMaps[&right] = rw.get();
    w.world.gpu().Trace().SetEnabled(true);
    w.composer->SeamAlphaMaps(cache);
    // The left tile's last column: B 40 % (position 0, the remainder), A dropped, lock kept.
    for (int y = 0; y < 8; ++y) {
        const LayerTexel t = DecodeLayerTexel(li->Load(7, y), lw->Load(7, y));
        EXPECT_NEAR(t.WeightOf(0), 1.0f, 1e-6f) << y;
        EXPECT_NEAR(t.lock, 0.2f, 0.003f);
    }
    // The right tile's column 0 from the left tile's column 7 (now all B): B is its position 1.
    const LayerTexel r = DecodeLayerTexel(ri->Load(0, 3), rw->Load(0, 3));
    EXPECT_NEAR(r.WeightOf(1), 1.0f, 1e-6f);
    EXPECT_NEAR(r.WeightOf(0), 0.0f, 1e-6f);
    // Interior columns are untouched.
    EXPECT_NEAR(DecodeLayerTexel(ri->Load(3, 3), rw->Load(3, 3)).WeightOf(1), 0.7f, 0.003f);
    EXPECT_NEAR(DecodeLayerTexel(li->Load(6, 3), lw->Load(6, 3)).WeightOf(0), 1.0f, 1e-6f);
    const std::string trace = g.Trace().ToString();
    EXPECT_NE(trace.find("dispatch \"GeoloomAlphaSeamer\" kernel \"CSRight\" [] groups 1x1x1 threads 512x1x1"), std::string::npos)
        << trace;
    EXPECT_NE(trace.find("kernel \"CSLeft\""), std::string::npos);
    EXPECT_EQ(w.composer->indexRemapBuffer, nullptr);
}

TEST(LayerTexel, PaintingAFourthLayerDropsTheSmallestAndKeepsTheSum) {
    LayerTexel t;
    t.base = 0.1f;
    t.Add(1, 0.5f);
    t.Add(2, 0.25f);
    t.Add(3, 0.15f);
    t.Paint(4, 0.2f);  // 4: 0.2, 1: 0.4, 2: 0.2, 3: 0.12, base 0.08
    Vector4 index, weight;
    EncodeLayerTexel(t, index, weight);
    const LayerTexel back = DecodeLayerTexel(index, weight);
    EXPECT_EQ(LayerPosition(index.x), 1);
    EXPECT_EQ(LayerPosition(index.y), 2);  // ties go to the lower position
    EXPECT_EQ(LayerPosition(index.z), 4);
    EXPECT_EQ(back.WeightOf(3), 0.0f);
    EXPECT_NEAR(back.Total(), 1.0f, 1e-6f);
    EXPECT_NEAR(weight.x, 0.4f / 0.88f, 1e-6f);
    EXPECT_NEAR(back.WeightOf(0), 0.08f / 0.88f, 1e-6f);
}

// Painting a texel in one call gives what decoding, painting and encoding give, to the bit:
// empty texels (the short path) with and without a lock, full ones, position 0, a position
// outside the table and strengths above 1 and at 0.
TEST(LayerTexel, PaintingInOneCallEqualsDecodePaintEncode) {
    const Vector4 empty{0, 0, 0, 0}, emptyIndex{3 / 255.0f, 0, 0, 0};
    const struct {
        Vector4 index, weight;
    } texels[] = {{empty, empty}, {emptyIndex, {0, 0, 0, 0.4f}}, {{1 / 255.0f, 2 / 255.0f, 0, 0}, {0.5f, 0.25f, 0, 0}},
                  {{5 / 255.0f, 6 / 255.0f, 7 / 255.0f, 0}, {0.3f, 0.3f, 0.4f, 1}}};
    int paths = 0;
    for (const auto& texel : texels)
        for (int pos : {0, 1, 2, 7, 31, 40})
            for (float a : {0.0f, 0.003f, 0.37f, 1.0f, 1.5f}) {
                Vector4 index = texel.index, weight = texel.weight;
                PaintLayerTexel(pos, a, index, weight);
                Vector4 expectedIndex = texel.index, expectedWeight = texel.weight;
                if (a > 0) {
                    LayerTexel t = DecodeLayerTexel(expectedIndex, expectedWeight);
                    t.Paint(pos, a);
                    EncodeLayerTexel(t, expectedIndex, expectedWeight);
                }
                for (int c = 0; c < 4; ++c) {
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(index[c]), std::bit_cast<std::uint32_t>(expectedIndex[c])) << pos << " " << a;
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(weight[c]), std::bit_cast<std::uint32_t>(expectedWeight[c])) << pos << " " << a;
                }
                paths += weight.x > 0 && weight.y == 0;
            }
    EXPECT_GT(paths, 10);
}

}  // namespace
}  // namespace rivlo::test
