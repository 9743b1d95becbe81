// Height seams on a 2x2 layout of plain height maps: after the seam pass every shared border
// texel holds one 16-bit value in every tile that has it, the four-tile corner included,
// whatever the order of the tile list.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "map_fixture.hpp"
#include "terrain/core/height_seamer.hpp"

using namespace engine;
using namespace rivlo;
using maps_test::MapDevice;

namespace {

constexpr int kSize = 65;

// A bump centred on the four-tile corner, evaluated the way a height pass does: half a vertex
// beyond each texel's own vertex, so neighbouring tiles disagree slightly on shared texels;
// plus a per-tile offset so that disagreements are large enough to see.
std::unique_ptr<RenderTexture> CornerStampTile(int tx, int tz) {
    const float mid = static_cast<float>(kSize - 1);
    auto t = std::make_unique<RenderTexture>(maps_test::HeightDesc(kSize), "tile");
    for (int j = 0; j < kSize; ++j)
        for (int i = 0; i < kSize; ++i) {
            const float x = static_cast<float>(tx * (kSize - 1) + i) + 0.5f - mid;
            const float z = static_cast<float>(tz * (kSize - 1) + j) + 0.5f - mid;
            const float bump = 0.4f * std::max(0.0f, 1.0f - std::sqrt(x * x + z * z) / 40.0f);
            t->StoreChannel(i, j, 0, bump + 0.001f * static_cast<float>(1 + tx + 2 * tz) * static_cast<float>(1 + (i * 7 + j * 3) % 5));
        }
    return t;
}

struct Grid {
    std::array<TerrainTile, 4> tiles;  // (0,0), (1,0), (0,1), (1,1)
    std::array<std::unique_ptr<RenderTexture>, 4> maps;
    TileDictionary<RenderTexture*> byTile;
    Grid() {
        TerrainTile* t = tiles.data();
        // SetNeighbors(left, top, right, bottom)
        t[0].SetNeighbors(nullptr, &t[2], &t[1], nullptr);
        t[1].SetNeighbors(&t[0], &t[3], nullptr, nullptr);
        t[2].SetNeighbors(nullptr, nullptr, &t[3], &t[0]);
        t[3].SetNeighbors(&t[2], nullptr, nullptr, &t[1]);
        for (int k = 0; k < 4; ++k) {
            maps[static_cast<std::size_t>(k)] = CornerStampTile(k % 2, k / 2);
            byTile[&t[k]] = maps[static_cast<std::size_t>(k)].get();
        }
    }
    std::uint16_t At(int tile, int i, int j) const {
        return maps[static_cast<std::size_t>(tile)]->DataU16()[static_cast<std::size_t>(j * kSize + i)];
    }
};

}  // namespace

TEST(HeightSeamer, EverySharedBorderTexelAgreesForEveryTileOrder) {
    MapDevice d;
    std::array<int, 4> order{0, 1, 2, 3};
    const int last = kSize - 1;
    int orders = 0;
    do {
        Grid g;
        ASSERT_NE(g.At(0, last, 60), g.At(1, 0, 60)) << "the fixture starts with unequal borders";
        std::vector<TerrainTile*> list;
        for (int k : order) list.push_back(&g.tiles[static_cast<std::size_t>(k)]);
        d.gpu.Trace().Clear();
        d.gpu.Trace().SetEnabled(true);
        EXPECT_EQ(SeamHeightMaps(d.gpu, list, g.byTile), 8) << "each shared edge visited from both tiles";
        for (const TraceEntry& e : d.gpu.Trace().Entries()) {
            EXPECT_EQ(e.groups, (ThreadGroupSize{1, 1, 1})) << "65 texels fit one group of 512";
            EXPECT_EQ(e.threads, (ThreadGroupSize{512, 1, 1}));
        }
        for (int s = 0; s < kSize; ++s) {
            EXPECT_EQ(g.At(0, last, s), g.At(1, 0, s)) << "x seam, bottom row, " << s;
            EXPECT_EQ(g.At(2, last, s), g.At(3, 0, s)) << "x seam, top row, " << s;
            EXPECT_EQ(g.At(0, s, last), g.At(2, s, 0)) << "z seam, left column, " << s;
            EXPECT_EQ(g.At(1, s, last), g.At(3, s, 0)) << "z seam, right column, " << s;
        }
        const std::uint16_t corner = g.At(0, last, last);
        EXPECT_EQ(g.At(1, 0, last), corner);
        EXPECT_EQ(g.At(2, last, 0), corner);
        EXPECT_EQ(g.At(3, 0, 0), corner);
        ++orders;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(orders, 24);
}

TEST(HeightSeamer, KernelsFollowTheSideGeometryAndLeaveTheInteriorAlone) {
    MapDevice d;
    // CSLeft copies the tile's column 0 into the neighbour's last column; CSUp its last row
    // into the neighbour's row 0; nothing else changes.
    RenderTexture t(maps_test::HeightDesc(5)), n(maps_test::HeightDesc(5));
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) {
            t.StoreChannel(i, j, 0, 0.1f + 0.01f * static_cast<float>(i + 5 * j));
            n.StoreChannel(i, j, 0, 0.9f);
        }
    ASSERT_TRUE(SeamHeightEdge(d.gpu, TileSide::Left, t, n));
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(n.LoadChannel(4, j, 0), t.LoadChannel(0, j, 0));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(n.LoadChannel(i, j, 0), DecodeUNorm16(EncodeUNorm16(0.9f)));
    }
    RenderTexture up(maps_test::HeightDesc(5));
    ASSERT_TRUE(SeamHeightEdge(d.gpu, TileSide::Top, t, up));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(up.LoadChannel(i, 0, 0), t.LoadChannel(i, 4, 0));
        EXPECT_EQ(up.LoadChannel(i, 1, 0), 0.0f);
    }
}

TEST(HeightSeamer, NeighboursOutsideTheListAreNeverSeamed) {
    MapDevice d;
    Grid g;
    std::vector<TerrainTile*> list{&g.tiles[0]};
    const std::uint16_t before = g.At(1, 0, 3);
    d.gpu.Trace().SetEnabled(true);
    EXPECT_EQ(SeamHeightMaps(d.gpu, list, g.byTile), 0);
    EXPECT_TRUE(d.gpu.Trace().Entries().empty());
    EXPECT_EQ(g.At(1, 0, 3), before);
}
