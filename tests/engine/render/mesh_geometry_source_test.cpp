// Meshes whose geometry comes on first use: a model's combined mesh is made with its materials
// and filled when something draws it, asks for its bounds or copies it, exactly once even when
// the first uses come from several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/render/mesh.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/model_file.hpp"
#include "engine/render/model_writer.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "support/test_world.hpp"

namespace engine {
namespace {

// A quad in x and z, one unit across, with a material of its own.
std::shared_ptr<Mesh> Quad(const char* name) {
    auto mesh = std::make_shared<Mesh>(name);
    mesh->SetVertices(std::vector<Vector3>{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
    EXPECT_TRUE(mesh->SetTriangles(std::vector<int>{0, 1, 2, 0, 2, 3}));
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    mesh->materials = {std::make_shared<RenderMaterial>("Standard")};
    return mesh;
}

// Two quads, the second raised by 2 and moved 3 along x.
Model TwoQuadModel() {
    Model model;
    model.nodes = {{"Low", -1, {0, 0, 0}, Quaternion::Identity(), {1, 1, 1}, Quad("low")},
                   {"High", -1, {3, 2, 0}, Quaternion::Identity(), {1, 1, 1}, Quad("high")}};
    return model;
}

void ExpectSameGeometry(const Mesh& a, const Mesh& b) {
    EXPECT_EQ(a.vertices(), b.vertices());
    EXPECT_EQ(a.normals(), b.normals());
    EXPECT_EQ(a.triangles(), b.triangles());
    EXPECT_EQ(a.subMeshCount(), b.subMeshCount());
    EXPECT_EQ(a.bounds().center, b.bounds().center);
    EXPECT_EQ(a.bounds().extents, b.bounds().extents);
}

TEST(MeshGeometrySource, ASceneLoadsACombinedMeshWithItsMaterialsAndFillsItWhenItsBoundsAreAskedFor) {
    WorldSettings settings = testing::IsolatedWorldSettings();
    std::string error;
    std::filesystem::create_directories(settings.assetRoot / "models");
    ASSERT_TRUE(WriteModelFile(TwoQuadModel(), settings.assetRoot / "models/quads.glb", error)) << error;
    std::ofstream(settings.assetRoot / "scene.json") << R"({"objects": [
      {"name": "Whole", "components": [{"type": "MeshFilter", "fields": {"sharedMesh": "models/quads.glb"}}, {"type": "MeshRenderer"}]},
      {"name": "Part", "components": [{"type": "MeshFilter", "fields": {"sharedMesh": "models/quads.glb#High"}}, {"type": "MeshRenderer"}]}
    ]})";
    World world(settings);
    ASSERT_TRUE(world.scenes().LoadSceneFileNow(settings.assetRoot / "scene.json"));
    SceneObject* whole = world.Find("Whole");
    ASSERT_TRUE(whole);
    const std::shared_ptr<Mesh> mesh = whole->GetComponent<MeshFilter>()->sharedMesh;
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(mesh->geometryPending()) << "nothing drew it yet";
    EXPECT_EQ(mesh->materials.size(), 2u) << "the materials are there from the start";
    // A node's own mesh waits too, decoded for its first reader.
    const std::shared_ptr<Mesh> part = world.Find("Part")->GetComponent<MeshFilter>()->sharedMesh;
    ASSERT_TRUE(part);
    EXPECT_TRUE(part->geometryPending());

    const Bounds b = whole->GetComponent<MeshRenderer>()->bounds();
    EXPECT_FALSE(mesh->geometryPending());
    EXPECT_EQ(mesh->vertexCount(), 8);
    EXPECT_NEAR(b.min().x, 0, 1e-5f);
    EXPECT_NEAR(b.max().x, 4, 1e-5f);
    EXPECT_NEAR(b.max().y, 2, 1e-5f);
    EXPECT_EQ(mesh->subMeshCount(), 2);

    EXPECT_FALSE(part->geometryPending()) << "combining the whole read the node's mesh";
    EXPECT_EQ(part->name, "high");
    EXPECT_EQ(part->materials.size(), 1u);
    EXPECT_EQ(part->vertexCount(), 4);
    EXPECT_NEAR(part->bounds().max().x, 1, 1e-5f) << "in the node's own frame";

    // The same file read again and combined: the geometry matches whatever reads it first.
    auto model = ReadModelFile(settings.assetRoot / "models/quads.glb", error);
    ASSERT_TRUE(model) << error;
    ExpectSameGeometry(*model->CombinedMesh(), *mesh);
}

TEST(MeshGeometrySource, CopiesAndWritesComeAfterTheFillAndTheFillRunsOnceForManyThreads) {
    const Model model = TwoQuadModel();
    const auto reference = model.CombinedMesh();
    reference->vertices();

    const Mesh copy = *model.CombinedMesh();
    EXPECT_FALSE(copy.geometryPending());
    ExpectSameGeometry(copy, *reference);

    // A write to a pending mesh lands on top of its geometry, never under it.
    auto written = model.CombinedMesh();
    const Bounds chosen({9, 9, 9}, {1, 1, 1});
    written->SetBounds(chosen);
    EXPECT_EQ(written->bounds().center, chosen.center);
    EXPECT_EQ(written->vertexCount(), 8);

    std::atomic<int> fills{0};
    Mesh shared("counted");
    shared.SetGeometrySource([&fills, &reference](Mesh& m) {
        ++fills;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // let the other threads pile up
        m.SetVertices(reference->vertices());
        m.SetTriangles(reference->triangles());
    });
    std::vector<std::thread> readers;
    std::atomic<int> sawAll{0};
    for (int t = 0; t < 8; ++t)
        readers.emplace_back([&] {
            if (shared.vertexCount() == 8 && shared.triangles().size() == reference->triangles().size()) ++sawAll;
        });
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(fills.load(), 1);
    EXPECT_EQ(sawAll.load(), 8);
}

}  // namespace
}  // namespace engine
