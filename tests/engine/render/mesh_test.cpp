// Mesh data: bounds, triangle validation, attribute arrays refilled in place, normals, the
// renderer's world bounds, materials by name and the OBJ dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/mesh.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_obj.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"
#include "support/test_world.hpp"

namespace engine {
namespace {

// Builds tiny meshes in memory, changes one thing at a time and reads back both what changed and
// what had to stay put. A refused call is judged by its return value, by its error text where one
// is requested, and by the data left behind. Vertices go in before triangles, because indices are
// checked against the vertices the mesh holds at that moment. Counters and storage pointers are
// read just before the calls they measure. Tests that need scene objects build a World of their
// own from isolated settings.
WorldSettings TestSettings() {
    WorldSettings s = testing::IsolatedWorldSettings();
    return s;
}

// A unit quad in the ground plane, facing up (clockwise seen from above).
std::shared_ptr<Mesh> Quad() {
    auto mesh = std::make_shared<Mesh>("quad");
    const std::vector<Vector3> v = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
    // Both triangles share the diagonal 0-2. For the first, the edges (0,0,1) and (1,0,1) have the
    // cross product (0,1,0), which is why this order counts as facing up.
    const std::vector<int> t = {0, 1, 2, 0, 2, 3};
    mesh->SetVertices(v);
    EXPECT_TRUE(mesh->SetTriangles(t));
    return mesh;
}

TEST(Mesh, BoundsAreRecalculatedOnlyWhenAskedOrSet) {
    auto mesh = Quad();
    EXPECT_EQ(mesh->bounds(), Bounds()) << "setting vertices leaves the bounds alone";
    mesh->RecalculateBounds();
    EXPECT_EQ(mesh->bounds(), Bounds::FromMinMax({0, 0, 0}, {1, 0, 1}));

    // Far larger than the moved corners, which span only 5 to 6, so a hidden recalculation during
    // the upload could not go unnoticed.
    const Bounds huge({0, 0, 0}, {10000, 10000, 10000});
    mesh->SetBounds(huge);
    const std::vector<Vector3> moved = {{5, 5, 5}, {6, 5, 5}, {6, 5, 6}, {5, 5, 6}};
    mesh->SetVertices(moved);
    EXPECT_EQ(mesh->bounds(), huge) << "explicit bounds persist through uploads";

    // With no vertices there is no first point to grow a box from; the result must be the default
    // box, not leftover extremes of a search.
    Mesh empty;
    empty.RecalculateBounds();
    EXPECT_EQ(empty.bounds(), Bounds());
}

TEST(Mesh, TrianglesMustNameVertices) {
    auto mesh = Quad();
    const std::vector<int> before = mesh->triangles();
    std::string error;
    // The quad has vertices 0 to 3, so 4 is the first index out of range; the message must name
    // both the mesh and that index.
    const std::vector<int> outside = {0, 1, 4};
    EXPECT_FALSE(mesh->SetTriangles(outside, &error));
    EXPECT_NE(error.find("quad"), std::string::npos) << error;
    EXPECT_NE(error.find("4"), std::string::npos) << error;
    const std::vector<int> negative = {0, -1, 2};
    EXPECT_FALSE(mesh->SetTriangles(negative));
    // Both indices are valid here, so only the length can be the reason for refusal.
    const std::vector<int> partial = {0, 1};
    EXPECT_FALSE(mesh->SetTriangles(partial, &error));
    EXPECT_NE(error.find("multiple of 3"), std::string::npos) << error;
    EXPECT_EQ(mesh->triangles(), before) << "a refused list leaves the mesh as it was";

    // Vertex 3 disappears, which breaks only the second triangle, yet the whole list goes,
    // including the first triangle that would still fit.
    const std::vector<Vector3> fewer = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    mesh->SetVertices(fewer);
    EXPECT_TRUE(mesh->triangles().empty()) << "triangles that lost their vertices are dropped";
}

TEST(Mesh, RefillingKeepsStorageAndCountsChanges) {
    Mesh mesh;
    mesh.MarkDynamic();
    EXPECT_TRUE(mesh.isDynamic());
    // Sized like 2048 quads: 4 vertices and 6 indices each give 8192 and 12288. All indices are 0,
    // which makes flat triangles but passes the range check.
    std::vector<Vector3> v(8192);
    std::vector<Color32> c(8192);
    std::vector<int> t(12288, 0);
    mesh.SetVertices(v);
    mesh.SetColors(c);
    ASSERT_TRUE(mesh.SetTriangles(t));
    // Taken after the first fill, which may allocate. The second fill has the same sizes, so the
    // same addresses prove that the arrays were reused.
    const Vector3* vertexStore = mesh.vertices().data();
    const int* indexStore = mesh.triangles().data();
    const auto changes = mesh.changeCount();
    v[4] = {1, 2, 3};
    c[4] = {0, 0, 0, 127};
    mesh.SetVertices(v);
    mesh.SetColors(c);
    ASSERT_TRUE(mesh.SetTriangles(t));
    EXPECT_EQ(mesh.vertices().data(), vertexStore);
    EXPECT_EQ(mesh.triangles().data(), indexStore);
    EXPECT_EQ(mesh.vertices()[4], (Vector3{1, 2, 3}));
    EXPECT_EQ(mesh.colors32()[4].a, 127);
    // Each of the three setters counts once, even SetTriangles, which was handed the same indices
    // again.
    EXPECT_EQ(mesh.changeCount(), changes + 3);
}

TEST(Mesh, RangesAreRewrittenInPlaceOnlyWhenTheyFit) {
    auto mesh = Quad();
    std::vector<Color32> colours(4, Color32{0, 0, 0, 0});
    mesh->SetColors(colours);
    const auto changes = mesh->changeCount();
    const std::vector<Vector3> two = {{5, 0, 0}, {6, 0, 0}};
    const std::vector<Color32> red = {{255, 0, 0, 255}, {255, 0, 0, 255}};
    // A range writes each stream it is given from vertex first onwards: two values from 2 replace
    // vertices 2 and 3 and leave 0 and 1 alone.
    Mesh::VertexRange r;
    r.first = 2;
    r.vertices = two;
    r.colors = red;
    ASSERT_TRUE(mesh->WriteVertices(r));
    EXPECT_EQ(mesh->vertices()[1], (Vector3{0, 0, 1})) << "before the range: kept";
    EXPECT_EQ(mesh->vertices()[3], (Vector3{6, 0, 0}));
    EXPECT_EQ(mesh->colors32()[2].r, 255);
    EXPECT_TRUE(mesh->normals().empty()) << "a stream not given stays as it was";
    EXPECT_EQ(mesh->changeCount(), changes + 1);

    // Past the end of a stream, or into a stream the mesh does not have: refused whole.
    r.first = 3;
    // Two values from 3 would need vertices 3 and 4, but the mesh ends at 3.
    EXPECT_FALSE(mesh->WriteVertices(r));
    r.first = 0;
    // Positions and colours would fit at 0, but the mesh has no normals. Vertex 0 must still be
    // the origin afterwards, not (5,0,0), so all streams have to be checked before the first is
    // written.
    r.normals = two;
    EXPECT_FALSE(mesh->WriteVertices(r));
    EXPECT_EQ(mesh->vertices()[0], (Vector3{0, 0, 0}));
    EXPECT_EQ(mesh->changeCount(), changes + 1);

    const std::vector<int> flipped = {0, 2, 1};
    // The offset counts indices, not triangles: 3 is where the second triangle begins.
    ASSERT_TRUE(mesh->WriteTriangles(3, flipped));
    EXPECT_EQ(mesh->triangles(), (std::vector<int>{0, 1, 2, 0, 2, 1}));
    std::string why;
    // Three indices from offset 4 would end at 7, and the array holds 6.
    EXPECT_FALSE(mesh->WriteTriangles(4, flipped, &why)) << "past the end";
    const std::vector<int> outside = {0, 1, 4};
    EXPECT_FALSE(mesh->WriteTriangles(0, outside, &why));
    EXPECT_NE(why.find("triangle index 4 at 2"), std::string::npos) << why;
    // The first two entries of the refused list equal the old ones, so the third is the one that
    // would betray a partial write.
    EXPECT_EQ(mesh->triangles()[2], 2);
}

TEST(Mesh, RecalculatedNormalsFaceOutOfClockwiseTriangles) {
    auto mesh = Quad();
    mesh->RecalculateNormals();
    ASSERT_EQ(mesh->normals().size(), 4u);
    // Vertices 0 and 2 belong to both triangles, but the two lie in one plane, so the result is
    // the same however the shares are weighted.
    for (const Vector3& n : mesh->normals()) EXPECT_EQ(n, (Vector3{0, 1, 0}));
}

TEST(MeshRenderer, WorldBoundsFollowTheObject) {
    World world(TestSettings());
    SceneObject& o = world.CreateObject("Marks");
    MeshFilter& filter = o.AddComponent<MeshFilter>();
    MeshRenderer& renderer = o.AddComponent<MeshRenderer>();
    EXPECT_EQ(renderer.bounds(), Bounds()) << "no mesh: an empty box at the object";

    auto mesh = Quad();
    mesh->RecalculateBounds();
    filter.SetMesh(mesh);
    filter.SetMesh(mesh);
    EXPECT_EQ(filter.assignCount(), 2) << "handing the same mesh over again counts";
    o.transform().SetPosition({10, 0, 0});
    o.transform().SetLocalScale({2, 2, 2});
    o.transform().SetRotation(Quaternion::Euler(0, 90, 0));  // +z turns to +x, +x to -z
    // Scale comes first, then rotation, then position. The corner (1,0,1) becomes (2,0,2), turns
    // to (2,0,-2) and lands at (12,0,-2); the corner at the origin lands at (10,0,0). Together
    // they give the box below.
    const Bounds b = renderer.bounds();
    EXPECT_NEAR(b.min().x, 10, 1e-5f);
    EXPECT_NEAR(b.max().x, 12, 1e-5f);
    EXPECT_NEAR(b.min().z, -2, 1e-5f);
    EXPECT_NEAR(b.max().z, 0, 1e-5f);
    EXPECT_NEAR(b.size().y, 0, 1e-5f);
}

TEST(RenderMaterial, PropertiesByNameAndFromAScene) {
    RenderMaterial m("Rivlo/Skidmark");
    m.SetColor("_TintColor", {1, 0, 0, 1});
    m.SetColor("_TintColor", {0, 1, 0, 1});
    m.SetFloat("_Glossiness", 0.25f);
    m.SetTexture("_MainTex", "textures/skid.png");
    EXPECT_EQ(m.GetColor("_TintColor"), (Color{0, 1, 0, 1}));
    // The second SetColor replaced the entry of the same name instead of adding another.
    EXPECT_EQ(m.colors.size(), 1u);
    EXPECT_EQ(m.GetColor("_Missing", Color::Black()), Color::Black());
    EXPECT_FALSE(m.HasFloat("_Missing"));
    EXPECT_EQ(m.GetFloat("_Glossiness"), 0.25f);
    EXPECT_EQ(m.GetTexture("_MainTex"), "textures/skid.png");
    EXPECT_EQ(m.GetTexture("_Missing"), "");

    World world(TestSettings());
    SceneFileContent content;
    std::string error;
    // The material is written inline: "color" fills the material's own colour, while entries under
    // "floats" are found by name through GetFloat.
    ASSERT_TRUE(ReadSceneText(world, R"({"objects": [{"name": "Marks", "components": [
        {"type": "MeshFilter"},
        {"type": "MeshRenderer", "fields": {"castShadows": false, "receiveShadows": false, "materials": [
            {"shader": "Rivlo/Skidmark", "color": [0, 0, 0, 1], "floats": [{"name": "_Cutoff", "value": 0.5}]}]}}]}]})",
                              "marks.json", content, error))
        << error;
    ASSERT_EQ(content.roots.size(), 1u);
    MeshRenderer* r = content.roots[0]->GetComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->material(), nullptr);
    EXPECT_EQ(r->material()->shader, "Rivlo/Skidmark");
    EXPECT_EQ(r->material()->color, Color::Black());
    EXPECT_EQ(r->material()->GetFloat("_Cutoff"), 0.5f);
    EXPECT_FALSE(r->castShadows);
    DiscardDormant(world, content.roots);
}

TEST(MeshObj, WritesPositionsAndOneBasedFaces) {
    auto mesh = Quad();
    const auto file = std::filesystem::path(::testing::TempDir()) / "rivlo-quad.obj";
    std::string error;
    ASSERT_TRUE(WriteMeshObj(*mesh, file, error)) << error;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // The whole text is compared, so line order and number format are fixed too. Indices 0 2 3
    // become 1 3 4, since OBJ counts vertices from 1.
    EXPECT_EQ(text.str(), "# quad\nv 0 0 0\nv 0 0 1\nv 1 0 1\nv 1 0 0\nf 1 2 3\nf 1 3 4\n");
    // The folder does not exist and the writer must not create it; the error has to name the file.
    EXPECT_FALSE(WriteMeshObj(
        *mesh, std::filesystem::path(::testing::TempDir()) / "no-such-dir" / "q.obj", error));
    EXPECT_NE(error.find("q.obj"), std::string::npos);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(Mesh, SubMeshesAreWholeTrianglesInsideTheTriangleArray) {
    auto mesh = std::make_shared<Mesh>("strip");
    const std::vector<Vector3> v = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
    mesh->SetVertices(v);
    ASSERT_TRUE(mesh->SetTriangles(std::vector<int>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(mesh->subMeshCount(), 1);
    EXPECT_EQ(mesh->subMesh(0), (SubMesh{0, 6})) << "one range over everything by default";
    // In turn: 4 indices are no whole number of triangles, a start at 1 falls inside a triangle, 3
    // + 6 runs past the 6 indices, and a start below zero.
    const std::vector<SubMesh> bad[] = {{{0, 4}}, {{1, 3}}, {{3, 6}}, {{-3, 3}}};
    for (const auto& ranges : bad) {
        std::string error;
        EXPECT_FALSE(mesh->SetSubMeshes(ranges, &error));
        EXPECT_NE(error.find("mesh strip: sub-mesh 0"), std::string::npos) << error;
        EXPECT_EQ(mesh->subMeshCount(), 1);
    }
    // Ranges need not follow the order of the array; sub-mesh numbers follow the order given here.
    ASSERT_TRUE(mesh->SetSubMeshes(std::vector<SubMesh>{{3, 3}, {0, 3}}));
    EXPECT_EQ(mesh->subMeshCount(), 2);
    EXPECT_EQ(mesh->subMesh(1), (SubMesh{0, 3}));
    // Only 3 indices remain, so the old range {3, 3} would now begin at the end of the array.
    ASSERT_TRUE(mesh->SetTriangles(std::vector<int>{0, 1, 2}));
    EXPECT_EQ(mesh->subMeshCount(), 1) << "new triangles drop ranges that may no longer fit";
    EXPECT_EQ(mesh->subMesh(0), (SubMesh{0, 3}));
}

}  // namespace
}  // namespace engine
