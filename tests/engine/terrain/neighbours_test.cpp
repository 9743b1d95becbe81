// Tile neighbours found by grid position or set in the scene, and seams: the border vertices
// two neighbours share sit at one world position and evaluate the same.
#include <gtest/gtest.h>

#include <cmath>

#include "terrain_scene.hpp"

namespace engine::terrain_test {
namespace {

std::string TileJson(const std::string& name, float x, float z, const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", 5, " + std::to_string(z) +
           R"(], "components": [{"type": "TerrainTile", "fields": {)" + extra +
           R"("terrainData": {"size": [40, 10, 40], "heightmapResolution": 9}}}]})";
}

TEST(TerrainNeighbours, FoundByGridPositionAmongTheWorldsTiles) {
    TerrainScene s;
    // A 2 x 2 block (A B over C D, +z up), a tile of another group beside B, a tile set by hand.
    const std::string scene = R"({"objects": [)" + TileJson("C", 0, 0) + "," + TileJson("D", 40, 0) + "," +
                              TileJson("A", 0, 40) + "," + TileJson("B", 40, 40) + "," +
                              TileJson("Other", 80, 40, R"("groupingId": 2, )") + "," +
                              TileJson("Far", 500, 500, R"("leftNeighbor": "D", )") + "," +
                              R"({"name": "NoData", "position": [80, 5, 0], "components": [{"type": "TerrainTile"}]})" + "]}";
    ASSERT_EQ(s.Load(scene), "");
    TerrainTile &a = s.Tile("A"), &b = s.Tile("B"), &c = s.Tile("C"), &d = s.Tile("D"), &other = s.Tile("Other"),
                &far = s.Tile("Far");
    struct Expect {
        TerrainTile* tile;
        TerrainTile *left, *right, *top, *bottom;
    };
    const Expect table[] = {
        {&a, nullptr, &b, nullptr, &c}, {&b, &a, nullptr, nullptr, &d}, {&c, nullptr, &d, &a, nullptr},
        {&d, &c, nullptr, &b, nullptr}, {&other, nullptr, nullptr, nullptr, nullptr},
        {&far, &d, nullptr, nullptr, nullptr},
    };
    for (const Expect& e : table) {
        const std::string n = e.tile->sceneObject().name();
        EXPECT_EQ(e.tile->left(), e.left) << n;
        EXPECT_EQ(e.tile->right(), e.right) << n;
        EXPECT_EQ(e.tile->top(), e.top) << n;
        EXPECT_EQ(e.tile->bottom(), e.bottom) << n;
    }
    // A tile without data is nobody's neighbour and answers flat, without failing.
    TerrainTile& noData = s.Tile("NoData");
    EXPECT_EQ(d.right(), nullptr);
    EXPECT_EQ(noData.left(), nullptr);
    EXPECT_EQ(noData.SampleHeight({81, 0, 1}), 0);
    EXPECT_EQ(noData.SampleNormal({81, 0, 1}), Vector3::Up());
    // A tile that goes away is no one's neighbour; when it comes back it is found again.
    b.sceneObject().SetActive(false);
    EXPECT_EQ(a.right(), nullptr);
    EXPECT_EQ(d.top(), nullptr);
    b.sceneObject().SetActive(true);
    EXPECT_EQ(a.right(), &b);
    EXPECT_EQ(d.top(), &b);
    EXPECT_EQ(b.left(), &a);
    // A tile that does not auto-connect keeps only what was set on it.
    c.autoConnect = false;
    TerrainTile::ConnectTiles(s.world);
    EXPECT_EQ(c.right(), nullptr);
    EXPECT_EQ(d.left(), nullptr) << "and is not found by others";
    c.SetNeighbors(nullptr, &a, &d, nullptr);
    EXPECT_EQ(c.right(), &d);
    EXPECT_EQ(c.top(), &a);
}

// What a height pass evaluates for texel (i, j) of a tile's height map: the tile corner plus
// uv × (scale × resolution), the height-normalised mapping of the GPU conventions.
Vector2 HeightPassWorldXZ(const TerrainTile& t, Vector2 uv) {
    const Vector3 p = t.GetPosition();
    const Vector3 scale = t.terrainData->heightmapScale();
    const auto r = static_cast<float>(t.terrainData->heightmapResolution);
    return {p.x + uv.x * (scale.x * r), p.z + uv.y * (scale.z * r)};
}

TEST(TerrainSeams, SharedBorderTexelsEvaluateAtTheSameWorldPosition) {
    TerrainScene s;
    const Vector3 size{64, 20, 64};
    TerrainTile& a = s.MakeTile("A", {0, 0, 0}, size, 33);
    TerrainTile& b = s.MakeTile("B", {64, 0, 0}, size, 33);
    TerrainTile& c = s.MakeTile("C", {0, 0, 64}, size, 33);
    ASSERT_EQ(a.right(), &b);
    ASSERT_EQ(a.top(), &c);
    // A world-space height field rendered into each tile as a composer's height pass would.
    auto field = [](Vector2 w) { return 0.05f + 0.002f * w.x + 0.001f * w.y + 0.02f * std::sin(w.x * 0.05f) * std::cos(w.y * 0.07f); };
    const TextureDesc desc{33, 33, TextureFormat::R16, false, true, false};
    for (TerrainTile* t : {&a, &b, &c}) {
        RenderTexture* rt = s.Rendered(desc, [&, t](Vector2 uv, int, int) { return Vector4{field(HeightPassWorldXZ(*t, uv)), 0, 0, 0}; });
        ASSERT_TRUE(t->terrainData->CopyRenderTextureToHeightmap(s.gpu, *rt, {0, 0, 33, 33}, {0, 0}, TerrainHeightSync::HeightAndLod));
        s.gpu.ReleaseTemporary(rt);
    }
    for (int j = 0; j < 33; ++j) {
        const float texel = (static_cast<float>(j) + 0.5f) / 33;
        // Right border of A against left border of B; top border of A against bottom of C.
        const Vector2 wa = HeightPassWorldXZ(a, {(32 + 0.5f) / 33, texel}), wb = HeightPassWorldXZ(b, {0.5f / 33, texel});
        EXPECT_NEAR(wa.x, wb.x, 1e-4) << j;
        EXPECT_FLOAT_EQ(wa.y, wb.y) << j;
        const Vector2 wa2 = HeightPassWorldXZ(a, {texel, (32 + 0.5f) / 33}), wc = HeightPassWorldXZ(c, {texel, 0.5f / 33});
        EXPECT_NEAR(wa2.y, wc.y, 1e-4) << j;

        // One vertex: the same x and z exactly; the height of the same world point, which the
        // 16-bit store may round one code apart (the seam pass then equalises it).
        const float code = 2 * size.y / 65535;
        const Vector3 va = a.VertexPosition(32, j), vb = b.VertexPosition(0, j);
        EXPECT_EQ(va.x, vb.x);
        EXPECT_EQ(va.z, vb.z);
        EXPECT_LE(std::abs(va.y - vb.y), code * 1.01f) << j;
        const Vector3 va2 = a.VertexPosition(j, 32), vc = c.VertexPosition(j, 0);
        EXPECT_EQ(va2.x, vc.x);
        EXPECT_EQ(va2.z, vc.z);
        EXPECT_LE(std::abs(va2.y - vc.y), code * 1.01f) << j;
        // Sampling on the border answers the same from either side, and so do normals.
        const Vector3 onEdge = va + Vector3(0, 0, 0.37f);
        EXPECT_LE(std::abs(a.SampleHeight(onEdge) - b.SampleHeight(onEdge)), code * 1.01f) << j;
        EXPECT_NEAR(Distance(a.SampleNormal(onEdge), b.SampleNormal(onEdge)), 0, 1e-3) << j;
    }
    // A border normal reaches into the neighbour: raising B's first inner column tilts it.
    const Vector3 p = a.VertexPosition(32, 10);
    const Vector3 before = a.SampleNormal(p);
    b.terrainData->SetHeights(1, 0, 1, 33, std::vector<float>(33, 0.9f));
    const Vector3 tilted = a.SampleNormal(p);
    EXPECT_GT(Distance(before, tilted), 1e-2);
    EXPECT_LT(tilted.x, before.x) << "the surface rises towards +x";
    a.autoConnect = false;
    TerrainTile::ConnectTiles(s.world);
    EXPECT_NEAR(Distance(a.SampleNormal(p), before), 0, 2e-3) << "alone, A's border normal is one-sided again";
}

}  // namespace
}  // namespace engine::terrain_test
