// Models from files drawn offscreen: each sub-mesh in its own material, the base colour
// texture embedded in the file, and a body whose mesh file is broken drawn as its collider.
#include "gl_fixture.hpp"

#include <filesystem>
#include <fstream>

#include "engine/physics/primitive_colliders.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/model_file.hpp"
#include "engine/render/model_writer.hpp"
#include "engine/settings/quality_levels.hpp"
#include "engine/scene/assets.hpp"
#include "support/test_world.hpp"

namespace engine::gltest {
namespace {

constexpr int kW = 160, kH = 120;

// A 2 x 1 board lying flat, seen from above: its left half textured red, its right half blue.
Model Board() {
    auto mesh = std::make_shared<Mesh>("board");
    // The edge at x = 0 is listed twice, so the halves share no vertices and each sub-mesh uses
    // four of its own.
    const std::vector<Vector3> v = {{-1, 0, -0.5f}, {-1, 0, 0.5f}, {0, 0, 0.5f}, {0, 0, -0.5f},
                                    {0, 0, -0.5f},  {0, 0, 0.5f},  {1, 0, 0.5f}, {1, 0, -0.5f}};
    // The image is a single texel, so one coordinate in its middle serves all eight vertices.
    const std::vector<Vector2> uv(8, Vector2{0.5f, 0.5f});
    mesh->SetVertices(v);
    mesh->SetUVs(uv);
    // The winding makes the normals point up, towards the camera above the board.
    mesh->SetTriangles(std::vector<int>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7});
    // Each pair is a first index and an index count: six indices, or two triangles, per half.
    mesh->SetSubMeshes(std::vector<SubMesh>{{0, 6}, {6, 6}});
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    auto textured = std::make_shared<RenderMaterial>("Standard");
    // Names the model's first embedded image, the red texel added below.
    textured->mainTexture = "#image0";
    auto blue = std::make_shared<RenderMaterial>("Standard");
    blue->color = {0.1f, 0.2f, 0.9f};
    // Materials go by sub-mesh order: the textured one for the left half, blue for the right.
    mesh->materials = {textured, blue};
    Model model;
    model.images.push_back({1, 1, {230, 20, 20, 255}});
    model.nodes.push_back({"Board", -1, {0, 0, 0}, Quaternion::Identity(), {1, 1, 1}, mesh});
    return model;
}

// Takes the board through a file and back, so the writer, the loader and the renderer must agree
// on sub-meshes, materials and the embedded image.
TEST(ModelRender, SubMeshesDrawInTheirMaterialsWithTheFilesTexture) {
    WorldSettings settings = TestSettings("model-board");
    settings.assetRoot = testing::TestFolder() / "assets";
    std::string error;
    ASSERT_TRUE(WriteModelFile(Board(), settings.assetRoot / "board.glb", error)) << error;
    World world(settings);
    AddCamera(world, {0, 3, 0}, {90, 0, 0});
    SceneObject& board = world.CreateObject("Board");
    board.AddComponent<MeshFilter>().SetMesh(world.assets().Load<Mesh>("board.glb"));
    // No material is set here, so the colours can only come from the file.
    board.AddComponent<MeshRenderer>();
    world.Tick(0.02f);
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kW, kH);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    // Looking down with +z up the picture, +x is to the right.
    EXPECT_TRUE(IsReddish(image.At(kW / 2 - 20, kH / 2))) << Describe(image.At(kW / 2 - 20, kH / 2));
    // 20 pixels to either side of the centre stays clear of the shared edge at x = 0.
    const Color32 right = image.At(kW / 2 + 20, kH / 2);
    EXPECT_TRUE(right.b > 120 && right.r < 60) << Describe(right);
    for (const auto& e : world.log().entries()) EXPECT_NE(e.level, LogLevel::Error) << e.text;
}

TEST(ModelRender, ABodyWhoseMeshFileIsBrokenIsDrawnAsItsCollider) {
    WorldSettings settings = TestSettings("model-broken");
    settings.assetRoot = testing::TestFolder() / "assets";
    std::filesystem::create_directories(settings.assetRoot);
    // Begins with the four letters that open a binary glTF file, but no valid header follows.
    std::ofstream(settings.assetRoot / "broken.glb") << "glTF but not really";
    World world(settings);
    AddCamera(world, {0, 1, -5}, {0, 0, 0});
    SceneObject& crate = world.CreateObject("Crate");
    crate.transform().SetPosition({0, 1, 0});
    // A kinematic body is not pulled down by gravity, so the crate is still in the centre of the
    // picture after the tick.
    crate.AddComponent<Rigidbody>().isKinematic = true;
    crate.AddComponent<BoxCollider>();
    crate.AddComponent<MeshFilter>().SetMesh(world.assets().Load<Mesh>("broken.glb"));
    crate.AddComponent<MeshRenderer>();
    world.Tick(0.02f);
    // The load error must reach the world's log, and one entry with the file name is enough.
    bool named = false;
    for (const auto& e : world.log().entries()) named = named || e.text.find("broken.glb") != std::string::npos;
    EXPECT_TRUE(named) << "the error names the file";
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kW, kH);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    const Color32 c = image.At(kW / 2, kH / 2);
    const Color orange = renderer->look.movingColliderColor;
    // Compares the ratio of green to red, since shading changes the brightness of both channels
    // together.
    EXPECT_NEAR(c.g / static_cast<float>(c.r), orange.g / orange.r, 0.1f) << "the orange stand-in: " << Describe(c);
}

TEST(ModelRender, FinerDetailLevelsAreDrawnAtHigherQuality) {
    World world(TestSettings("model-detail"));
    AddCamera(world, {0, 1, -5}, {0, 0, 0});
    auto coarse = MakeSphereMesh(1, 8, 6);
    // The levels go from coarser to finer, and index 1 is the finest.
    coarse->detailLevels = {MakeSphereMesh(1, 16, 10), MakeSphereMesh(1, 32, 20)};
    AddShape(world, "Ball", coarse, Color{0.9f, 0.1f, 0.1f}, {0, 1, 0});
    world.Tick(0.02f);
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kW, kH);
    FrameImage image;
    // Sets the quality level, draws a frame and returns its triangle count. Only the counts
    // matter, so no pixels are read.
    const auto triangles = [&](int level) {
        world.quality().Set(level);
        std::string error;
        EXPECT_TRUE(renderer->Render(world, error)) << error;
        return renderer->lastFrame().triangles;
    };
    const int low = triangles(0), high = triangles(world.quality().count() - 1);
    // Three indices make a triangle. Taking the difference cancels whatever else the frame draws.
    EXPECT_EQ(high - low, static_cast<int>(coarse->detailLevels[1]->triangles().size() - coarse->triangles().size()) / 3)
        << "the same picture with the finest sphere in place of the coarse one";
}

}  // namespace
}  // namespace engine::gltest
