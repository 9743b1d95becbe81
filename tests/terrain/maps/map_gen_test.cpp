// Normal, curvature and flow maps and the neighbour combinations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/gpu/sampler.hpp"
#include "map_fixture.hpp"
#include "terrain/core/map_gen.hpp"

using namespace engine;
using namespace rivlo;
using maps_test::HeightTile;
using maps_test::MapDevice;

namespace {

// Undoes the 0..1 packing of a normal: 0 reads as -1 and 1 as 1. Eight bits cannot hold 0 exactly,
// since the nearest byte, 128, decodes to about 0.004, so decoded normals need a tolerance.
Vector3 DecodeNormal(const Texture& t, int x, int y) {
    const Vector4 c = t.Load(x, y);
    return {2 * c.x - 1, 2 * c.y - 1, 2 * c.z - 1};
}

// (scale x · Rh, 2 · size y, scale z · Rh, 0) for tiles with 1 m between vertices.
Vector4 RealSize(int size, float heightRange) {
    // The height that a stored 1.0 stands for is twice heightRange: RealSize(33, 100) gives y =
    // 200, which matches the plane below that stores metres / 200. Passing the full height here
    // would double every slope.
    return {static_cast<float>(size), 2.0f * heightRange, static_cast<float>(size), 0.0f};
}

}  // namespace

TEST(NormalMap, APlaneGivesItsWorldNormalAndFlatGroundPointsUp) {
    MapDevice d;
    // Height rises 0.1 m per metre along x and falls 0.05 m per metre along z (range 100 m:
    // stored fraction h = metres / 200).
    auto h = HeightTile(33, 0, 0, 1.0f, [](float x, float z) { return (20.0f + 0.1f * x - 0.05f * z) / 200.0f; });
    // Tracing must be on before the pass runs, because the keywords are read back from the last
    // trace entry.
    d.gpu.Trace().SetEnabled(true);
    RenderTexture* n = MapGen::GenerateNormalMap(d.gpu, EdgeMaps{h.get()}, RealSize(33, 100), 33, 33);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Desc(), (TextureDesc{33, 33, TextureFormat::RGBA8, true, false, false}));
    EXPECT_TRUE(d.gpu.Trace().Entries().back().keywords.empty()) << "no neighbours, no side keywords";
    // The plane y = 20 + 0.1x - 0.05z has the unnormalised normal (-0.1, 1, 0.05), each horizontal
    // part opposing its slope; len is its length, about 1.006.
    const float len = std::sqrt(0.01f + 1.0f + 0.0025f);
    // The centre and three corners. With no neighbours the corners have no heights beyond the
    // tile, but on a plane a one-sided slope equals the two-sided one, so the same normal is
    // expected.
    for (const auto& [x, y] : {std::pair{16, 16}, std::pair{0, 0}, std::pair{32, 32}, std::pair{0, 32}}) {
        const Vector3 v = DecodeNormal(*n, x, y);
        // One 8-bit step is 2/255 after decoding, so rounding alone can cost 1/255. The remaining
        // 0.5/255 is room for the rounding of the R16 heights.
        EXPECT_NEAR(v.x, -0.1f / len, 1.5f / 255) << x << "," << y;
        EXPECT_NEAR(v.y, 1.0f / len, 1.5f / 255);
        EXPECT_NEAR(v.z, 0.05f / len, 1.5f / 255);
        EXPECT_EQ(n->LoadChannel(x, y, 3), 1.0f);
    }
    auto flat = HeightTile(9, 0, 0, 1.0f, [](float, float) { return 0.25f; });
    RenderTexture* up = MapGen::GenerateNormalMap(d.gpu, EdgeMaps{flat.get()}, RealSize(9, 100), 9, 9);
    // Straight up is (0, 1, 0), which packs to (0.5, 1, 0.5). Half of 255 is 127.5 and rounds up
    // to 128, so the comparison can be exact.
    EXPECT_EQ(up->Load(4, 4), (Vector4{128 / 255.0f, 1, 128 / 255.0f, 1}));
    d.gpu.ReleaseTemporary(n);
    d.gpu.ReleaseTemporary(up);
}

TEST(NormalMap, BorderNormalsAgreeAcrossTilesAndKeywordsFollowTheSides) {
    MapDevice d;
    // Heights depend on world position alone, so tiles agree on their shared vertices: column 32
    // of a and column 0 of b both lie at x = 32.
    const auto hills = [](float x, float z) { return 0.2f + 0.05f * std::sin(0.11f * x) * std::cos(0.07f * z); };
    constexpr int kSize = 33;
    auto a = HeightTile(kSize, 0, 0, 1.0f, hills);  // (0, 0)
    auto b = HeightTile(kSize, 1, 0, 1.0f, hills);  // its right neighbour
    auto c = HeightTile(kSize, 0, 1, 1.0f, hills);  // its top neighbour
    d.gpu.Trace().SetEnabled(true);
    RenderTexture* na = MapGen::GenerateNormalMap(d.gpu, EdgeMaps{a.get(), b.get(), c.get()}, RealSize(kSize, 50), kSize, kSize);
    EXPECT_EQ(d.gpu.Trace().Entries().back().keywords, (std::vector<std::string>{"_PX", "_PY"}));
    // EdgeMaps takes self, right, top, left, bottom, so a is the left neighbour of b here and the
    // bottom neighbour of c below. Swapping positions would select the wrong side keyword.
    RenderTexture* nb = MapGen::GenerateNormalMap(d.gpu, EdgeMaps{b.get(), nullptr, nullptr, a.get()}, RealSize(kSize, 50), kSize, kSize);
    EXPECT_EQ(d.gpu.Trace().Entries().back().keywords, (std::vector<std::string>{"_NX"}));
    RenderTexture* nc = MapGen::GenerateNormalMap(d.gpu, EdgeMaps{c.get(), nullptr, nullptr, nullptr, a.get()}, RealSize(kSize, 50), kSize, kSize);
    // The end texels are left out because the tiles do not see the same neighbours there: at the
    // corner (32, 32) a has c above it, while b has no top neighbour for the same vertex.
    for (int s = 1; s < kSize - 1; ++s) {
        EXPECT_EQ(na->Load(kSize - 1, s), nb->Load(0, s)) << "x border, row " << s;
        EXPECT_EQ(na->Load(s, kSize - 1), nc->Load(s, 0)) << "z border, column " << s;
    }
    // Without the neighbour the border falls back to a one-sided slope, which differs.
    RenderTexture* alone = MapGen::GenerateNormalMap(d.gpu, EdgeMaps{a.get()}, RealSize(kSize, 50), kSize, kSize);
    int differ = 0;
    // Counts the rows whose border texel changed. One is enough, as two nearby slopes may round to
    // the same bytes in some rows.
    for (int s = 0; s < kSize; ++s) differ += alone->Load(kSize - 1, s) != na->Load(kSize - 1, s);
    EXPECT_GT(differ, 0);
    for (RenderTexture* t : {na, nb, nc, alone}) d.gpu.ReleaseTemporary(t);
}

TEST(NormalMap, MipsFollowThePassAndABiasedReadSeesTheCoarserLevel) {
    MapDevice d;
    // Left half flat, right half a steep slope: level 0 has both; level 1 (16 x 16) averages
    // pairs of texels.
    auto h = HeightTile(32, 0, 0, 1.0f, [](float x, float) { return x < 16 ? 0.1f : 0.1f + 0.02f * (x - 16); });
    RenderTexture* n = MapGen::GenerateNormalMap(d.gpu, EdgeMaps{h.get()}, RealSize(32, 10), 32, 32);
    // Six levels: 32, 16, 8, 4, 2 and 1 texels a side.
    ASSERT_EQ(n->MipCount(), 6);
    const Texture& level1 = n->MipLevel(1);
    EXPECT_EQ(level1.Width(), 16);
    // Texel x of level 1 covers columns 2x and 2x + 1 of level 0: 3 lies on the flat half, 8
    // covers columns 16 and 17 at the bend, and 12 lies on the slope.
    for (int x : {3, 8, 12}) {
        const std::uint8_t* l0 = n->DataU8();
        // Red bytes of the 2 x 2 block in rows 0 and 1, at four bytes a texel; for x = 8 they are
        // bytes 64, 68, 192 and 196. Adding 2 before the shift rounds the mean to nearest instead
        // of down.
        const int mean = (l0[4 * (2 * x) + 0] + l0[4 * (2 * x + 1)] + l0[4 * (32 + 2 * x)] + l0[4 * (32 + 2 * x + 1)] + 2) >> 2;
        EXPECT_EQ(level1.DataU8()[4 * x], mean) << x;
    }
    // A read at the texel centres of the 32 x 32 map with bias 1 sees level 1.
    const Vector2 uv{(17 + 0.5f) / 32.0f, 0.5f};  // where the slope starts
    // Map and target are both 32 wide, so the bias alone sets the level. A whole level needs no
    // blend with the next one, which is why exact equality with a plain bilinear read holds.
    EXPECT_EQ(SampleLod(*n, uv, PassMipLevel(*n, 32, 1.0f)), SampleBilinear(level1, uv, WrapMode::Clamp));
    // The read must sit near the bend for this to hold: on flat ground both levels store the same
    // normal and the bias would go unnoticed.
    EXPECT_NE(SampleLod(*n, uv, PassMipLevel(*n, 32, 1.0f)), SampleLod(*n, uv, PassMipLevel(*n, 32, 0.0f)));
    d.gpu.ReleaseTemporary(n);
}

TEST(CurvatureMap, HillTopsAreConvexValleysConcaveAndFlatGroundHalf) {
    MapDevice d;
    constexpr int kSize = 65;
    // A hill at (16, 32) and an equally large pit at (48, 32). They are 32 m apart, where
    // exp(-1024 / 60) is practically zero, so neither disturbs the other.
    const auto bumps = [](float x, float z) {
        const float hill = std::exp(-((x - 16) * (x - 16) + (z - 32) * (z - 32)) / 60.0f);
        const float pit = std::exp(-((x - 48) * (x - 48) + (z - 32) * (z - 32)) / 60.0f);
        return 0.25f + 0.02f * hill - 0.02f * pit;
    };
    auto h = HeightTile(kSize, 0, 0, 1.0f, bumps);
    RenderTexture* n = MapGen::GenerateNormalMap(d.gpu, EdgeMaps{h.get()}, RealSize(kSize, 50), kSize, kSize);
    d.gpu.Trace().SetEnabled(true);
    // Curvature is derived from the normal map, not from the heights, so n must stay alive until
    // this pass is done. The 64-texel output does not line up exactly with the 65 vertices, but
    // texels 16 and 48 still fall within a metre of the two centres.
    RenderTexture* c = MapGen::GenerateCurvatureMap(d.gpu, EdgeMaps{n}, RealSize(kSize, 50), 64, 64);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Desc(), (TextureDesc{64, 64, TextureFormat::R8, true, false, false}));
    EXPECT_EQ(d.gpu.Trace().Entries().back().shader, "Hidden/Geoloom/CurvatureMapGen");
    EXPECT_GT(c->LoadChannel(16, 32, 0), 0.6f) << "hill top";
    EXPECT_LT(c->LoadChannel(48, 32, 0), 0.4f) << "pit";
    // About 31 m from both bumps their height is far below one R16 step, so the ground is exactly
    // level. Neutral curvature 0.5 is stored as 128.
    EXPECT_EQ(c->LoadChannel(32, 5, 0), 128 / 255.0f) << "flat";
    d.gpu.ReleaseTemporary(n);
    d.gpu.ReleaseTemporary(c);
}

TEST(FlowMap, GeometryPerResolutionInTheCommandTrace) {
    struct Case {
        int resolution, border, cells, groups;
    };
    // 2049: 520 cells need 33 groups of 16 to be covered, not 520 div 16 = 32.
    const Case cases[] = {{257, 0, 512, 32}, {513, 16, 544, 34}, {1025, 8, 528, 33}, {2049, 4, 520, 33}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.resolution);
        // From 513 up the border is 16 height texels measured in flow cells: at 2049 a cell spans
        // 2048 / 512 = 4 intervals, giving 16 / 4 = 4 cells a side and 512 + 2 * 4 = 520 in all.
        // At 257 there is no border.
        EXPECT_EQ(MapGen::FlowBorder(k.resolution), k.border);
        EXPECT_EQ(MapGen::FlowCells(k.resolution), k.cells);
        EXPECT_EQ(MapGen::FlowGroups(k.resolution), k.groups);
        MapDevice d;
        // The heights are never filled in, since the checks below read sizes, kernels and pass
        // order but no texel.
        RenderTexture h(maps_test::HeightDesc(k.resolution), "height");
        // Marks the pool before the pass, so that the check at the end lists whatever the pass
        // took and did not give back.
        const auto mark = d.gpu.Pool().BeginScope();
        d.gpu.Trace().SetEnabled(true);
        RenderTexture* flow = MapGen::GenerateFlowMap(d.gpu, EdgeMaps{&h});
        ASSERT_NE(flow, nullptr);
        EXPECT_EQ(flow->Desc(), (TextureDesc{512, 512, TextureFormat::R8, false, true, false}));
        int dispatches = 0;
        for (const TraceEntry& e : d.gpu.Trace().Entries()) {
            if (e.op == GpuOp::Blit && e.shader.empty()) {
                EXPECT_EQ(e.source->width, k.resolution + 32) << "combined with a 16-texel border";
                EXPECT_EQ(e.targets[0].width, 512);
            }
            if (e.op == GpuOp::Clear) {
                EXPECT_EQ(e.targets[0], (TextureDesc{k.cells, k.cells, TextureFormat::R16F, false, true, false}));
            }
            if (e.op != GpuOp::Dispatch) continue;
            ++dispatches;
            EXPECT_EQ(e.shader, "GeoloomComputeFlowMap");
            EXPECT_EQ(e.groups, (ThreadGroupSize{k.groups, k.groups, 1}));
            EXPECT_EQ(e.threads, (ThreadGroupSize{16, 16, 1}));
            // Five rounds of outflow then water update make dispatches 1 to 10, odd and even in
            // turn. The eleventh computes the velocities; it is odd too, so it has to be tested
            // first.
            EXPECT_EQ(e.kernel, dispatches == 11 ? "CSVelocityField" : (dispatches % 2 ? "CSComputeOutflow" : "CSUpdateWater"));
        }
        EXPECT_EQ(dispatches, 11);
        // The last command cuts the 512 x 512 result out of the bordered grid; at 2049 it keeps
        // cells 4 to 515 of 520.
        const TraceEntry& crop = d.gpu.Trace().Entries().back();
        EXPECT_EQ(crop.op, GpuOp::Copy);
        EXPECT_EQ(crop.region->x, k.border);
        EXPECT_EQ(crop.region->width, 512);
        EXPECT_EQ(crop.source->width, k.cells);
        d.gpu.ReleaseTemporary(flow);
        // The flow map itself comes from the pool, so it has to be released before this check.
        EXPECT_TRUE(d.gpu.Pool().Outstanding(mark).empty());
    }
}

TEST(FlowMap, WaterRunsDownTheValleyAndFlatGroundStaysStill) {
    MapDevice d;
    // A plateau on the left, a V-shaped valley along z on the right.
    auto h = HeightTile(513, 0, 0, 1.0f, [](float x, float) { return x < 200 ? 0.3f : 0.1f + 0.0008f * std::fabs(x - 380); });
    RenderTexture* flow = MapGen::GenerateFlowMap(d.gpu, EdgeMaps{h.get()});
    float plateau = 0, slope = 0;
    // Column 100 is about 100 texels inside the plateau, whose rim is at 200, and column 330 is on
    // the valley side about 50 texels short of its floor at 380. The rows stay clear of the top
    // and bottom edges.
    for (int y = 100; y < 400; y += 10) {
        plateau = std::max(plateau, flow->LoadChannel(100, y, 0));
        slope = std::max(slope, flow->LoadChannel(330, y, 0));
    }
    // As plateau is a maximum, zero here means zero at each sampled row, while the slope needs
    // just one row above 0.1.
    EXPECT_EQ(plateau, 0.0f);
    EXPECT_GT(slope, 0.1f);
    d.gpu.ReleaseTemporary(flow);
}

TEST(MapCombine, StripsCornersAndMissingSides) {
    MapDevice d;
    const TextureDesc desc{4, 4, TextureFormat::R8, false, false, false};
    // Tile k holds (k + 1) / 16 + texel index / 256, so every texel says where it came from.
    std::vector<std::unique_ptr<RenderTexture>> t;
    // For example, texel (3, 1) of tile 2 is set to 3/16 + 7/256 = 55/256.
    for (int k = 0; k < 9; ++k) {
        t.push_back(std::make_unique<RenderTexture>(desc));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) t.back()->StoreChannel(x, y, 0, static_cast<float>(k + 1) / 16.0f + static_cast<float>(x + 4 * y) / 256.0f);
    }
    // Reads the source tile back after its R8 rounding, so the combined maps can be compared
    // exactly.
    const auto from = [&](int k, int x, int y) { return t[static_cast<std::size_t>(k)]->LoadChannel(x, y, 0); };
    NineMaps m;
    m.edges = {t[0].get(), t[1].get(), t[2].get(), t[3].get(), t[4].get()};  // self, right, top, left, bottom
    m.topLeft = t[5].get();
    m.topRight = t[6].get();
    m.bottomLeft = t[7].get();
    m.bottomRight = t[8].get();
    // A strip of 2 on both sides turns 4 into 8. Output (x, y) is texel (x - 2, y - 2) of the
    // centre tile; beyond an edge, 4 is added or subtracted to land in the neighbour. So (7, 5)
    // becomes (5, 3), which is (1, 3) of the right tile.
    RenderTexture* q = MapGen::QuadCombine(d.gpu, m.edges, 2);
    ASSERT_EQ(q->Width(), 8);
    EXPECT_EQ(q->LoadChannel(2, 2, 0), from(0, 0, 0));
    EXPECT_EQ(q->LoadChannel(2, 6, 0), from(2, 0, 0)) << "top neighbour's bottom rows above";
    EXPECT_EQ(q->LoadChannel(0, 2, 0), from(3, 2, 0)) << "left neighbour's right columns";
    EXPECT_EQ(q->LoadChannel(7, 5, 0), from(1, 1, 3)) << "right neighbour's left columns";
    EXPECT_EQ(q->LoadChannel(3, 1, 0), from(4, 1, 3)) << "bottom neighbour's top rows";
    EXPECT_EQ(q->LoadChannel(0, 0, 0), 0.0f) << "corners unwritten";
    RenderTexture* nine = MapGen::NineCombine(d.gpu, m, 2);
    // The same shift on both axes: (0, 7) becomes (-2, 5), which is (2, 1) of the top-left tile.
    EXPECT_EQ(nine->LoadChannel(0, 7, 0), from(5, 2, 1)) << "top-left";
    EXPECT_EQ(nine->LoadChannel(7, 6, 0), from(6, 1, 0)) << "top-right";
    EXPECT_EQ(nine->LoadChannel(1, 0, 0), from(7, 3, 2)) << "bottom-left";
    EXPECT_EQ(nine->LoadChannel(6, 1, 0), from(8, 0, 3)) << "bottom-right";
    // Corners come only through the top and bottom neighbours.
    NineMaps noTop = m;
    noTop.edges.top = nullptr;
    RenderTexture* cut = MapGen::NineCombine(d.gpu, noTop, 2);
    // The topLeft pointer is still set, yet its corner stays 0 without a top neighbour; the
    // bottom-left corner is unaffected.
    EXPECT_EQ(cut->LoadChannel(0, 7, 0), 0.0f);
    EXPECT_EQ(cut->LoadChannel(1, 0, 0), from(7, 3, 2));
    // Replicating: a lone tile's edges extend outwards, corners included.
    RenderTexture* alone = MapGen::QuadCombine(d.gpu, EdgeMaps{t[0].get()}, 2, MissingStrip::Replicate);
    // Clamping the shifted coordinates to 0..3 gives the expected source: (0, 7) becomes (-2, 5)
    // and then (0, 3).
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(alone->LoadChannel(x, y, 0), from(0, std::clamp(x - 2, 0, 3), std::clamp(y - 2, 0, 3))) << x << "," << y;
    for (RenderTexture* r : {q, nine, cut, alone}) d.gpu.ReleaseTemporary(r);
}

TEST(MapGen, MapsAreByteIdenticalForAnyThreadCount) {
    const auto hills = [](float x, float z) { return 0.2f + 0.1f * std::sin(0.031f * x) * std::cos(0.047f * z); };
    auto h = HeightTile(513, 0, 0, 1.0f, hills);
    auto right = HeightTile(513, 1, 0, 1.0f, hills);
    std::vector<std::vector<std::byte>> first;
    // The single-threaded round supplies the reference. Each round builds its own device, while
    // the height tiles are shared, so the thread count is the sole difference in input.
    for (int threads : {1, 5}) {
        MapDevice d(threads);
        RenderTexture* n = MapGen::GenerateNormalMap(d.gpu, EdgeMaps{h.get(), right.get()}, RealSize(513, 100), 513, 513);
        RenderTexture* c = MapGen::GenerateCurvatureMap(d.gpu, EdgeMaps{n}, RealSize(513, 100), 512, 512);
        RenderTexture* f = MapGen::GenerateFlowMap(d.gpu, EdgeMaps{h.get(), right.get()});
        std::vector<std::vector<std::byte>> bytes;
        // Mip level 3 is compared as well, so the downsampling has to be independent of the thread
        // count too. The bytes are copied because the textures go back to the pool and the device
        // ends with the round.
        for (const Texture* t : {static_cast<const Texture*>(n), static_cast<const Texture*>(&n->MipLevel(3)),
                                 static_cast<const Texture*>(c), static_cast<const Texture*>(f)})
            bytes.emplace_back(t->Bytes().begin(), t->Bytes().end());
        if (first.empty()) first = bytes;
        else EXPECT_EQ(bytes, first) << threads << " threads";
        for (RenderTexture* t : {n, c, f}) d.gpu.ReleaseTemporary(t);
    }
}
