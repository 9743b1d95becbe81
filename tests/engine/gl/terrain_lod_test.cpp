// Terrain level of detail: chunks far from the camera are drawn with fewer triangles, chunks
// of different levels join without a slit, and chunks out of the view are not drawn.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/gl/terrain_mesh.hpp"
#include "engine/settings/quality_levels.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "gl_fixture.hpp"

namespace engine::gltest {
namespace {

// A 256 m tile of rolling bumps, 129 height samples a side.
struct BumpyTile : ::testing::Test {
    World world{TestSettings("terrain-lod")};
    TerrainTile* tile = nullptr;
    void SetUp() override {
        auto data = std::make_shared<TerrainData>();
        data->size = {256, 40, 256};
        data->heightmapResolution = 129;
        auto grass = std::make_shared<TerrainLayer>();
        grass->color = Color{0.2f, 0.65f, 0.2f};
        data->layers = {grass};
        SceneObject& o = world.CreateObject("Tile");
        o.transform().SetPosition({-128, 0, -128});
        tile = &o.AddComponent<TerrainTile>(data);
        world.Tick(0.02f);
        ASSERT_TRUE(data->prepared());
        std::vector<float> heights(129 * 129);
        for (int z = 0; z < 129; ++z)
            for (int x = 0; x < 129; ++x)
                heights[static_cast<std::size_t>(z * 129 + x)] =
                    0.2f + 0.1f * std::sin(static_cast<float>(x) * 0.7f) * std::cos(static_cast<float>(z) * 0.45f);
        data->SetHeights(0, 0, 129, 129, heights);
    }
};

// The heights at `z` of every triangle of `range` that crosses the plane x = `plane` with a
// single edge in it (the surface's edge), or the y span it covers there when it lies in the
// plane (a skirt).
struct PlaneCut {
    std::vector<float> surface;
    std::vector<std::pair<float, float>> skirts;
};

PlaneCut CutAt(const Mesh& mesh, SubMesh range, float plane, float z) {
    PlaneCut cut;
    const auto& v = mesh.vertices();
    const auto& t = mesh.triangles();
    const auto on = [&](const Vector3& p) { return std::fabs(p.x - plane) < 1e-3f; };
    for (int i = range.indexStart; i < range.indexStart + range.indexCount; i += 3) {
        const Vector3 p[3] = {v[static_cast<std::size_t>(t[static_cast<std::size_t>(i)])],
                              v[static_cast<std::size_t>(t[static_cast<std::size_t>(i + 1)])],
                              v[static_cast<std::size_t>(t[static_cast<std::size_t>(i + 2)])]};
        const int inPlane = on(p[0]) + on(p[1]) + on(p[2]);
        if (inPlane < 2) continue;
        float lo = 1e9f, hi = -1e9f;
        bool crosses = false;
        for (int e = 0; e < 3; ++e) {
            const Vector3 a = p[e], b = p[(e + 1) % 3];
            if (!on(a) || !on(b) || a.z == b.z || z < std::min(a.z, b.z) || z > std::max(a.z, b.z)) continue;
            const float y = a.y + (b.y - a.y) * (z - a.z) / (b.z - a.z);
            lo = std::min(lo, y);
            hi = std::max(hi, y);
            crosses = true;
        }
        if (!crosses) continue;
        if (inPlane == 2)
            cut.surface.push_back(lo);
        else
            cut.skirts.push_back({lo, hi});
    }
    return cut;
}

TEST_F(BumpyTile, FartherLevelsHaveFewerTrianglesAndDistanceChoosesThem) {
    Mesh mesh;
    TerrainChunkLayout layout;
    TerrainMeshScratch scratch;
    ASSERT_TRUE(BuildTerrainMesh(*tile, {}, mesh, layout, scratch));
    ASSERT_EQ(layout.chunksPerSide, 4);
    ASSERT_EQ(layout.levels, 5);
    for (int c = 0; c < layout.chunkCount(); ++c)
        for (int l = 1; l < layout.levels; ++l)
            EXPECT_LT(layout.range(c, l).indexCount, layout.range(c, l - 1).indexCount) << "chunk " << c << " level " << l;
    struct Case {
        float distance;
        int level;
    };
    for (const Case& c : {Case{0, 0}, Case{30, 0}, Case{31, 1}, Case{60, 1}, Case{100, 2}, Case{200, 3}, Case{5000, 4}})
        EXPECT_EQ(TerrainLodLevel(c.distance, 30, 5), c.level) << c.distance << " m";
}

TEST_F(BumpyTile, ChunksOfTheFinestAndCoarsestLevelsLeaveNoSlitAlongTheirEdge) {
    Mesh mesh;
    TerrainChunkLayout layout;
    TerrainMeshScratch scratch;
    ASSERT_TRUE(BuildTerrainMesh(*tile, {}, mesh, layout, scratch));
    // Chunk 0 (x 0–64 m) at full detail beside chunk 1 (x 64–128 m) at the coarsest level.
    const SubMesh fine = layout.range(0, 0), coarse = layout.range(1, layout.levels - 1);
    float widest = 0;
    for (int i = 0; i < 200; ++i) {
        const float z = 0.1f + static_cast<float>(i) * 0.3187f;
        const PlaneCut a = CutAt(mesh, fine, 64, z), b = CutAt(mesh, coarse, 64, z);
        ASSERT_FALSE(a.surface.empty()) << z;
        ASSERT_FALSE(b.surface.empty()) << z;
        const float lo = std::min(a.surface[0], b.surface[0]), hi = std::max(a.surface[0], b.surface[0]);
        widest = std::max(widest, hi - lo);
        // The slit between the two surfaces is closed by the skirts' triangles together.
        std::vector<std::pair<float, float>> spans = a.skirts;
        spans.insert(spans.end(), b.skirts.begin(), b.skirts.end());
        std::sort(spans.begin(), spans.end());
        float reached = lo;
        for (const auto& [bottom, top] : spans)
            if (bottom <= reached + 1e-3f) reached = std::max(reached, top);
        EXPECT_GE(reached, hi - 1e-3f) << "slit from " << lo << " to " << hi << " m at z " << z << " open above " << reached;
    }
    EXPECT_GT(widest, 0.5f) << "the levels should differ along the edge, or the test shows nothing";
}

TEST_F(BumpyTile, FarTerrainIsDrawnWithFewerTrianglesAndUnseenChunksNotAtAll) {
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, 96, 64);
    FrameImage image;
    SceneObject& camera = AddCamera(world, {0, 30, -100}, {20, 0, 0});
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    const int near = renderer->lastFrame().terrainTriangles;
    // The same view of the tile from 300 m farther back.
    camera.transform().SetPosition({0, 30, -400});
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    const int far = renderer->lastFrame().terrainTriangles;
    EXPECT_GT(far, 0);
    EXPECT_LT(far * 4, near) << "near " << near << ", far " << far;
    // Turned away, with the tile behind the camera: nothing of it is drawn.
    camera.transform().SetPosition({0, 30, -140});
    camera.transform().SetRotation(Quaternion::Euler({0, 180, 0}));
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    EXPECT_EQ(renderer->lastFrame().terrainTriangles, 0);
    EXPECT_EQ(renderer->lastFrame().triangles, 0);
}

}  // namespace
}  // namespace engine::gltest

namespace engine::gltest {
namespace {

TEST(TerrainBelowZero, AFlatTileBelowTheOriginIsDrawnUpToTheCamera) {
    for (int quality = 0; quality < 3; ++quality) {
        World world(TestSettings("terrain-below-zero"));
        world.quality().Set(quality);
        AddCamera(world, {0, -1.2f, -20}, {25, 0, 0});
        auto data = std::make_shared<TerrainData>();
        data->size = {128, 30, 128};
        data->heightmapResolution = 129;
        auto grass = std::make_shared<TerrainLayer>();
        grass->color = Color{0.2f, 0.65f, 0.2f};
        data->layers = {grass};
        SceneObject& o = world.CreateObject("Tile");
        o.transform().SetPosition({-64, -3, -32});
        o.AddComponent<TerrainTile>(data);
        world.Tick(0.02f);
        RIVLO_MAKE_RENDERER_OR_SKIP(renderer, 64, 48);
        FrameImage image;
        RIVLO_RENDER_OR_SKIP(renderer, world, image);
        for (int y : {47, 36, 30})
            for (int x : {1, 32, 62}) EXPECT_TRUE(IsGreenish(image.At(x, y))) << "quality " << quality << " at " << x << ", " << y << ": " << Describe(image.At(x, y));
    }
}

}  // namespace
}  // namespace engine::gltest
