// glTF model files: what a written model reads back as (sub-meshes with their materials, an
// embedded texture, a node hierarchy, poses in the engine's frame), scene objects naming meshes
// by asset path, and broken files refused with an error naming the file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/model_file.hpp"
#include "engine/render/model_nodes.hpp"
#include "engine/render/model_writer.hpp"
#include "engine/scene/assets.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "support/test_world.hpp"

namespace engine {
namespace {

// Makes a small model in code, writes it as binary glTF, reads it back and compares the two, so
// writer and reader are tested as a pair. Other tests reach the same kind of file through a
// scene's asset paths, or feed the reader damaged bytes and hand-written glTF text. PanelModel is
// the common source: each call builds fresh nodes and meshes, so a test may alter its copy. A
// failed read has to return nothing and leave a message holding the file's path, whereas a scene
// with broken art still loads and reports the trouble in the world's log.
std::shared_ptr<RenderMaterial> Coloured(Color c, std::string texture = {}) {
    auto m = std::make_shared<RenderMaterial>("Standard");
    m->color = c;
    m->mainTexture = std::move(texture);
    // Neither value is glTF's default of 1, and the two differ, so a factor that is dropped or
    // swapped with the other shows after reading.
    m->SetFloat(kMetallicProperty, 0.25f);
    m->SetFloat(kRoughnessProperty, 0.75f);
    return m;
}

// Two quads side by side facing up (clockwise seen from above), one sub-mesh each: the left
// one red and textured, the right one plain blue.
std::shared_ptr<Mesh> TwoQuads() {
    auto mesh = std::make_shared<Mesh>("panel");
    // The second quad repeats the first, moved 2 along x. The two share no vertices: the left one
    // uses 0 to 3, the right one 4 to 7.
    const std::vector<Vector3> v = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {3, 0, 1}, {3, 0, 0}};
    const std::vector<Vector2> uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 0}};
    mesh->SetVertices(v);
    mesh->SetUVs(uv);
    EXPECT_TRUE(mesh->SetTriangles(std::vector<int>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    // Each range is a start and a count in the index array: two triangles, 6 indices, per quad.
    EXPECT_TRUE(mesh->SetSubMeshes(std::vector<SubMesh>{{0, 6}, {6, 6}}));
    mesh->RecalculateNormals();
    // One material per sub-mesh, in the same order. The texture name "#image0" refers to the first
    // entry of the model's images, so it only resolves in a model that has one.
    mesh->materials = {Coloured({1, 0, 0, 1}, "#image0"), Coloured({0, 0, 1, 1})};
    return mesh;
}

Model PanelModel() {
    Model model;
    model.file = "";  // textures of a model made in code are "#image<N>"
    // Two pixels wide and one high, four bytes a pixel: red, then green.
    model.images.push_back({2, 1, {255, 0, 0, 255, 0, 255, 0, 255}});
    // The second field is the parent's position in the node list, -1 for a root: Stand is 0, Panel
    // hangs on 0 and Tip on 1. Reordering the list therefore means renumbering these.
    ModelNode root{"Stand", -1, {0, 1, 0}, Quaternion::Euler(0, 90, 0), {1, 1, 1}, nullptr};
    ModelNode panel{"Panel", 0, {0.5f, 0, 2}, Quaternion::Euler(30, 0, 0), {2, 2, 2}, TwoQuads()};
    ModelNode tip{"Tip", 1, {0, 0.25f, 0}, Quaternion::Identity(), {1, 1, 1}, nullptr};
    model.nodes = {root, panel, tip};
    return model;
}

// Creates the folders on the way and returns the path, so a caller can write and name a file in
// one expression. Truncating matters where a test writes the same name repeatedly: no bytes of a
// longer earlier file may remain.
std::filesystem::path WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
}

std::filesystem::path WriteText(const std::filesystem::path& file, const std::string& text) {
    return WriteBytes(file, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(ModelFile, MultiPrimitiveMeshWithTextureReadsBackWithItsMaterials) {
    std::string error;
    const auto file = testing::TestFolder() / "panel.glb";
    ASSERT_TRUE(WriteModelFile(PanelModel(), file, error)) << error;
    auto model = ReadModelFile(file, error);
    ASSERT_TRUE(model) << error;
    const ModelNode* panel = model->FindNode("Panel");
    // Checked before the dereference below, as a missing node or a node without a mesh would give
    // a null pointer.
    ASSERT_TRUE(panel && panel->mesh);
    const Mesh& mesh = *panel->mesh;
    ASSERT_EQ(mesh.subMeshCount(), 2);
    EXPECT_EQ(mesh.subMesh(0), (SubMesh{0, 6}));
    EXPECT_EQ(mesh.subMesh(1), (SubMesh{6, 6}));
    ASSERT_EQ(mesh.materials.size(), 2u);
    EXPECT_EQ(mesh.materials[0]->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(mesh.materials[1]->color, (Color{0, 0, 1, 1}));
    EXPECT_FLOAT_EQ(mesh.materials[1]->GetFloat(kMetallicProperty), 0.25f) << "kept for later";
    EXPECT_FLOAT_EQ(mesh.materials[1]->GetFloat(kRoughnessProperty), 0.75f);
    EXPECT_TRUE(mesh.materials[1]->mainTexture.empty());
    // The texture is looked up through the model rather than compared with "#image0", so the test
    // does not depend on how a model read from a file names its images.
    const ModelImage* image = model->FindImage(mesh.materials[0]->mainTexture);
    ASSERT_TRUE(image) << mesh.materials[0]->mainTexture;
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 1);
    EXPECT_EQ(image->rgba, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}));

    // The same geometry in the engine's frame, fronts still up.
    ASSERT_EQ(mesh.vertexCount(), 8);
    // An axis mirrored on only one of the two trips, out or in, would show up as a range such as
    // -3 to 0 where 0 to 3 is expected.
    Vector3 lo = mesh.vertices()[0], hi = lo;
    for (const Vector3& v : mesh.vertices()) {
        lo = Min(lo, v);
        hi = Max(hi, v);
    }
    ExpectNear(lo, {0, 0, 0});
    ExpectNear(hi, {3, 0, 1});
    // These normals are computed afresh from positions and winding. If the triangles came back
    // turned over they would point down, even with the stored normals intact.
    Mesh copy;
    copy.SetVertices(mesh.vertices());
    copy.SetTriangles(mesh.triangles());
    copy.RecalculateNormals();
    for (const Vector3& n : copy.normals()) ExpectNear(n, {0, 1, 0});
    for (const Vector3& n : mesh.normals()) ExpectNear(n, {0, 1, 0});
    for (std::size_t i = 0; i < mesh.uv().size(); ++i)
        EXPECT_TRUE(mesh.uv()[i] == (Vector2{0, 0}) || mesh.uv()[i].x == 0 || mesh.uv()[i].x == 1);
}

TEST(ModelFile, NodeHierarchyKeepsParentsAndPoses) {
    std::string error;
    const Model original = PanelModel();
    const auto file = testing::TestFolder() / "stand.glb";
    ASSERT_TRUE(WriteModelFile(original, file, error)) << error;
    auto model = ReadModelFile(file, error);
    ASSERT_TRUE(model) << error;
    ASSERT_EQ(model->nodes.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(original.nodes[i].name);
        const ModelNode& a = original.nodes[i];
        const ModelNode& b = model->nodes[i];
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.parent, a.parent);
        ExpectNear(b.localPosition, a.localPosition);
        // q and -q are the same rotation, so the sign of the dot product is ignored; equal
        // rotations give 1.
        EXPECT_GT(std::abs(Dot(b.localRotation, a.localRotation)), 0.99999f);
        ExpectNear(b.localScale, a.localScale);
        EXPECT_EQ(b.mesh != nullptr, a.mesh != nullptr);
    }
    // The whole model in its own frame: the panel's far corner goes through all three poses.
    const auto combined = model->CombinedMesh();
    EXPECT_EQ(combined->subMeshCount(), 2);
    // The parent's matrix stands on the left, so a point takes the panel's pose first. The corner
    // (3,0,1) is scaled to (6,0,2), tilted to about (6,-1,1.73), moved to (6.5,-1,3.73), turned by
    // the stand to (3.73,-1,-6.5) and raised to (3.73,0,-6.5).
    const Matrix4x4 toModel = Matrix4x4::TRS({0, 1, 0}, Quaternion::Euler(0, 90, 0), {1, 1, 1}) *
                              Matrix4x4::TRS({0.5f, 0, 2}, Quaternion::Euler(30, 0, 0), {2, 2, 2});
    const Vector3 corner = toModel.MultiplyPoint3x4({3, 0, 1});
    bool found = false;
    // Searched for by distance, because the position of a vertex in the combined mesh is not part
    // of what is promised here.
    for (const Vector3& v : combined->vertices()) found = found || Distance(v, corner) < 1e-4f;
    EXPECT_TRUE(found);
}

TEST(ModelFile, DetailLevelsTravelWithTheirNode) {
    Model original = PanelModel();
    auto finer = TwoQuads();
    finer->name = "finer panel";
    // Node 1 is the panel. The level is a complete mesh with its own name and two sub-meshes, so
    // the checks after reading can tell it from the base mesh.
    original.nodes[1].mesh->detailLevels = {finer};
    std::string error;
    const auto file = testing::TestFolder() / "levels.glb";
    ASSERT_TRUE(WriteModelFile(original, file, error)) << error;
    auto model = ReadModelFile(file, error);
    ASSERT_TRUE(model) << error;
    ASSERT_EQ(model->nodes.size(), 3u) << "the level is no node of its own";
    const Mesh& panel = *model->FindNode("Panel")->mesh;
    ASSERT_EQ(panel.detailLevels.size(), 1u);
    EXPECT_EQ(panel.detailLevels[0]->name, "finer panel");
    EXPECT_EQ(panel.detailLevels[0]->subMeshCount(), 2);
    // Combining the nodes must carry the levels along, not just the base geometry.
    EXPECT_EQ(model->CombinedMesh()->detailLevels.size(), 1u);
}

TEST(ModelFile, ScenesNameMeshesByAssetPathAndBuildNodesAsChildren) {
    WorldSettings settings = testing::IsolatedWorldSettings();
    std::string error;
    ASSERT_TRUE(WriteModelFile(PanelModel(), settings.assetRoot / "models/stand.glb", error)) << error;
    // A bare path means the whole model combined, and a name after # picks the mesh of one node.
    // The last two objects fail on purpose: one names a file that does not exist, the other a node
    // the model lacks.
    WriteText(settings.assetRoot / "scene.json", R"({"objects": [
      {"name": "Whole", "components": [{"type": "MeshFilter", "fields": {"sharedMesh": "models/stand.glb"}}, {"type": "MeshRenderer"}]},
      {"name": "Part", "components": [{"type": "MeshFilter", "fields": {"sharedMesh": "models/stand.glb#Panel"}}, {"type": "MeshRenderer"}]},
      {"name": "Nodes", "components": [{"type": "ModelNodes", "fields": {"model": "models/stand.glb"}}]},
      {"name": "Missing", "components": [{"type": "MeshFilter", "fields": {"sharedMesh": "models/none.glb"}}, {"type": "MeshRenderer"}]},
      {"name": "NoNode", "components": [{"type": "MeshFilter", "fields": {"sharedMesh": "models/stand.glb#Wheel"}}, {"type": "MeshRenderer"}]}
    ]})");
    World world(settings);
    ASSERT_TRUE(world.scenes().LoadSceneFileNow(settings.assetRoot / "scene.json")) << "broken art does not stop the scene";
    const auto mesh = [&](const char* path) { return world.Find(path)->GetComponent<MeshFilter>()->sharedMesh; };
    ASSERT_TRUE(mesh("Whole"));
    // Only the panel node has a mesh, so the whole model has just its 8 vertices.
    EXPECT_EQ(mesh("Whole")->vertexCount(), 8);
    ASSERT_TRUE(mesh("Part"));
    EXPECT_EQ(mesh("Part")->subMeshCount(), 2);
    EXPECT_EQ(mesh("Missing")->vertexCount(), 0) << "an empty stand-in";
    EXPECT_EQ(mesh("NoNode")->vertexCount(), 0);

    // ModelNodes rebuilds the hierarchy below its own object, so the node names become the path.
    // Each node keeps its local pose instead of having it baked into the vertices.
    SceneObject* panel = world.Find("Nodes/Stand/Panel");
    ASSERT_TRUE(panel);
    ExpectNear(panel->transform().localPosition(), {0.5f, 0, 2});
    // This compares pointers: the mesh reached by path and the one built for the node must be one
    // object, not two equal copies.
    EXPECT_EQ(panel->GetComponent<MeshFilter>()->sharedMesh, mesh("Part")) << "one mesh, shared";
    EXPECT_TRUE(panel->GetComponent<MeshRenderer>());
    EXPECT_TRUE(world.Find("Nodes/Stand/Panel/Tip"));

    // The load itself succeeded, so the log is the only place where the two failures can be seen;
    // its entries are joined to search them at once.
    std::string log;
    for (const auto& e : world.log().entries()) log += e.text + "\n";
    EXPECT_NE(log.find("models/none.glb"), std::string::npos) << log;
    EXPECT_NE(log.find("no node \"Wheel\""), std::string::npos) << log;
}

TEST(ModelFile, TruncatedBinaryFilesAreRefusedNamingTheFile) {
    std::string error;
    const std::vector<std::uint8_t> whole = EncodeModelGlb(PanelModel(), error);
    ASSERT_FALSE(whole.empty()) << error;
    // The cuts fall at telling places of a binary glTF: an empty file, less than the 4-byte magic,
    // the 12-byte file header alone, one byte short of the 8-byte chunk header that follows, the
    // middle, and the last byte missing.
    for (std::size_t keep : {std::size_t{0}, std::size_t{3}, std::size_t{12}, std::size_t{19}, whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(keep);
        const auto file = WriteBytes(testing::TestFolder() / "cut.glb", {whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep)});
        // Cleared each round, or the message of the previous cut, which names the same file, would
        // satisfy the check below.
        error.clear();
        EXPECT_FALSE(ReadModelFile(file, error));
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    }
}

// A .gltf with one triangle whose buffer is the file `buffer` beside it: three positions, then
// three 16-bit indices.
std::string TriangleGltf(const std::string& buffer, int indexCount = 3, int positionCount = 3) {
    // The positions take 3 * 12 = 36 bytes and the indices 3 * 2 = 6 after them; the last 2 of the
    // 44 bytes lie outside both views. The count arguments change only the accessors, never the
    // views, so a caller can make the two disagree.
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
      "nodes": [{"name": "Tri", "mesh": 0}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
      "buffers": [{"uri": ")" + buffer + R"(", "byteLength": 44}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
      "accessors": [
        {"bufferView": 0, "componentType": 5126, "count": )" + std::to_string(positionCount) + R"(, "type": "VEC3"},
        {"bufferView": 1, "componentType": 5123, "count": )" + std::to_string(indexCount) + R"(, "type": "SCALAR"}]})";
}

std::vector<std::uint8_t> TriangleBuffer(std::uint16_t lastIndex) {
    const float p[9] = {0, 0, 0, 0, 0, 1, 1, 0, 0};
    // The fourth value is padding that fills the buffer up to 36 + 8 = 44 bytes; no view covers
    // it. Passing 2 as the last index gives a valid triangle.
    const std::uint16_t idx[4] = {0, 1, lastIndex, 0};
    std::vector<std::uint8_t> b(44);
    // The values are copied in the host's byte order, which matches glTF only on a little-endian
    // machine.
    std::memcpy(b.data(), p, 36);
    std::memcpy(b.data() + 36, idx, 8);
    return b;
}

TEST(ModelFile, TextFilesWithExternalBuffersLoadOrAreRefusedWithTheReason) {
    const auto dir = testing::TestFolder();
    WriteBytes(dir / "tri.bin", TriangleBuffer(2));
    WriteBytes(dir / "bad.bin", TriangleBuffer(7));
    // The failing cases break one thing each. In count.gltf 40 positions would need 480 bytes from
    // a view of 36; in odd.gltf 2 indices fit their view but make no triangle; bad.bin carries
    // index 7 for 3 vertices.
    struct Case {
        const char* file;
        std::string text;
        const char* reason;  // empty: loads
    } cases[] = {
        {"good.gltf", TriangleGltf("tri.bin"), ""},
        {"index.gltf", TriangleGltf("bad.bin"), "index 7 is outside its 3 vertices"},
        {"missing.gltf", TriangleGltf("nowhere.bin"), "nowhere.bin"},
        {"count.gltf", TriangleGltf("tri.bin", 3, 40), "run past the end of buffer view 0"},
        {"odd.gltf", TriangleGltf("tri.bin", 2), "not a multiple of 3"},
        {"json.gltf", "{\"asset\": {\"version\": \"2.0\"}, \"nodes\": [", "not a readable glTF file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Written into the folder that holds the .bin files, since the buffer names in the text
        // are relative to the .gltf itself.
        const auto file = WriteText(dir / c.file, c.text);
        std::string error;
        auto model = ReadModelFile(file, error);
        if (std::string(c.reason).empty()) {
            ASSERT_TRUE(model) << error;
            // at() throws if the node list is empty, which fails the test instead of reading past
            // the end.
            ASSERT_TRUE(model->nodes.at(0).mesh);
            EXPECT_EQ(model->nodes[0].mesh->triangles().size(), 3u);
            continue;
        }
        EXPECT_FALSE(model);
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        // Asking for the specific reason as well as the path shows that the file was refused for
        // the intended fault, not for some earlier one.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace engine
