// A tile's trees as one mesh: each tree's prototype placed, scaled and turned where the tile
// says, grouped by the prototype's sub-meshes with their materials; trees without a usable
// prototype are left out, and the key changes when a tree moves.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/tree_batch.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "support/test_world.hpp"

namespace engine {
namespace {

// A "tree" of two sub-meshes: a trunk triangle at the origin and a crown triangle 2 m up.
std::shared_ptr<Mesh> TwoPartTree() {
    auto m = std::make_shared<Mesh>("tree");
    const std::vector<Vector3> v{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 2, 0}, {0, 3, 0}};
    m->SetVertices(v);
    m->SetTriangles(std::vector<int>{0, 1, 2, 3, 4, 5});
    m->SetSubMeshes(std::vector<SubMesh>{{0, 3}, {3, 3}});
    auto trunk = std::make_shared<RenderMaterial>();
    trunk->color = Color{0.4f, 0.3f, 0.2f, 1};
    auto crown = std::make_shared<RenderMaterial>();
    crown->color = Color{0.1f, 0.5f, 0.1f, 1};
    m->materials = {trunk, crown};
    return m;
}

struct TreeTile {
    World world{testing::IsolatedWorldSettings()};
    std::shared_ptr<TerrainData> data = std::make_shared<TerrainData>();
    TerrainTile* tile = nullptr;
    std::shared_ptr<Template> tree = std::make_shared<Template>(world, "Tree");
    std::shared_ptr<Template> bare = std::make_shared<Template>(world, "Bare");  // no mesh
    TreeTile() {
        data->size = {100, 40, 100};
        tile = &world.CreateObject("Tile").AddComponent<TerrainTile>(data);
        tree->root().AddComponent<MeshFilter>().sharedMesh = TwoPartTree();
        tree->root().AddComponent<MeshRenderer>();
        TreePrototype a, b;
        a.prefab = tree;
        b.prefab = bare;
        data->SetTreePrototypes({a, b});
    }
    static TreeInstance At(float x, float y, float z, int prototype, float rotation = 0, float width = 1, float height = 1) {
        TreeInstance t;
        t.position = {x, y, z};
        t.prototypeIndex = prototype;
        t.rotation = rotation;
        t.widthScale = width;
        t.heightScale = height;
        return t;
    }
};

void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(TreeBatch, TreesArePlacedScaledAndTurnedAndGroupedByMaterial) {
    TreeTile t;
    // A plain tree at (10, 4, 20) m; one turned a quarter about +y, twice as wide and half as
    // tall, at (50, 8, 60) m; one of the mesh-less prototype and one out of range, left out.
    t.data->SetTreeInstances({TreeTile::At(0.1f, 0.1f, 0.2f, 0), TreeTile::At(0.5f, 0.2f, 0.6f, 0, 1.5707964f, 2, 0.5f),
                              TreeTile::At(0.3f, 0, 0.3f, 1), TreeTile::At(0.7f, 0, 0.7f, 5)},
                             false);
    Mesh batch("trees");
    EXPECT_EQ(BuildTreeBatch(*t.tile, batch), 2);
    ASSERT_EQ(batch.subMeshCount(), 2) << "trunks, then crowns";
    EXPECT_EQ(batch.subMesh(0), (SubMesh{0, 6}));
    EXPECT_EQ(batch.subMesh(1), (SubMesh{6, 6}));
    ASSERT_EQ(batch.materials.size(), 2u);
    EXPECT_EQ(batch.materials[1]->color.g, 0.5f);

    const auto& v = batch.vertices();
    const auto& tri = batch.triangles();
    // First trunk: the prototype's triangle moved to the tree.
    ExpectNear(v[static_cast<std::size_t>(tri[0])], {10, 4, 20});
    ExpectNear(v[static_cast<std::size_t>(tri[1])], {11, 4, 20});
    // Second trunk: +x of the prototype turns to −z, twice as long.
    ExpectNear(v[static_cast<std::size_t>(tri[4])], {50, 8, 58});
    // Second crown: 2 m up in the prototype is 1 m up at half height.
    ExpectNear(v[static_cast<std::size_t>(tri[9])], {50, 9, 60});
    EXPECT_NEAR(batch.bounds().max().y, 9.5f, 1e-4f) << "the second crown's top: 8 m + 3 m at half height";
}

TEST(TreeBatch, TheKeyFollowsTheTreesAndAnEmptyTileGivesAnEmptyMesh) {
    TreeTile t;
    Mesh batch("trees");
    EXPECT_EQ(BuildTreeBatch(*t.tile, batch), 0);
    EXPECT_TRUE(batch.triangles().empty());
    const std::uint64_t empty = TreeBatchKey(*t.tile);
    t.data->SetTreeInstances({TreeTile::At(0.1f, 0, 0.1f, 0)}, false);
    const std::uint64_t one = TreeBatchKey(*t.tile);
    EXPECT_NE(one, empty);
    EXPECT_EQ(TreeBatchKey(*t.tile), one) << "the same trees, the same key";
    t.data->SetTreeInstances({TreeTile::At(0.1f, 0, 0.2f, 0)}, false);
    EXPECT_NE(TreeBatchKey(*t.tile), one) << "a moved tree";
}

}  // namespace
}  // namespace engine
