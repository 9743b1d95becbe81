// Drawing the same scene again allocates nothing once meshes, textures and the font are on
// the GPU.

// Inlined into library code in optimised builds, g++ pairs its own new with the counter's
// delete and warns about a mismatch that is not there.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include "support/allocation_counter.hpp"
#include "engine/animation/particle_system.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/tree_impostors.hpp"
#include "engine/scene/template.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "gl_fixture.hpp"

namespace engine::gltest {
namespace {

TEST(RendererMemory, SteadyStateFramesAllocateNothing) {
    World world(TestSettings("alloc"));
    AddCamera(world, {0, 2, -8}, {10, 0, 0});
    AddShape(world, "Box", MakeCubeMesh(1), Color{0.9f, 0.1f, 0.1f}, {0, 1, 0});
    AddShape(world, "Ground", MakePlaneMesh(10, 8), Color{0.2f, 0.7f, 0.2f}, {0, 0, 0}, {5, 1, 5});
    ParticleSystem& smoke = world.CreateObject("Smoke").AddComponent<ParticleSystem>();
    smoke.rateOverTime = 100;
    smoke.maxParticles = 200;
    SceneObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    world.CreateObject("Panel", &canvas.transform()).AddComponent<Image>();
    Text& label = world.CreateObject("Label", &canvas.transform()).AddComponent<Text>();
    label.text = "Speed 42";
    // A terrain tile and a falling body drawn as its collider.
    auto data = std::make_shared<TerrainData>();
    data->size = {40, 10, 40};
    data->heightmapResolution = 33;
    data->layers = {std::make_shared<TerrainLayer>()};
    SceneObject& tile = world.CreateObject("Tile");
    tile.transform().SetPosition({-20, -1, -5});
    tile.AddComponent<TerrainTile>(data);
    // Trees: one near as its mesh, a wood 300 m ahead as impostors.
    auto tree = std::make_shared<Template>(world, "Tree");
    tree->root().AddComponent<MeshFilter>().sharedMesh = MakeSphereMesh(2, 12, 8);
    tree->root().AddComponent<MeshRenderer>();
    TreePrototype prototype;
    prototype.prefab = tree;
    data->SetTreePrototypes({prototype});
    TreeInstance nearTree;
    nearTree.position = {0.6f, 0.2f, 0.3f};
    data->SetTreeInstances({nearTree}, false);
    auto wood = std::make_shared<TerrainData>();
    wood->size = {40, 10, 40};
    wood->heightmapResolution = 33;
    wood->layers = {std::make_shared<TerrainLayer>()};
    wood->SetTreePrototypes({prototype});
    std::vector<TreeInstance> trees(20);
    for (std::size_t i = 0; i < trees.size(); ++i) trees[i].position = {0.05f * static_cast<float>(i), 0, 0.5f};
    wood->SetTreeInstances(trees, false);
    SceneObject& woodTile = world.CreateObject("Wood");
    woodTile.transform().SetPosition({-20, 0, 300});
    woodTile.AddComponent<TerrainTile>(wood);
    SceneObject& crate = world.CreateObject("Crate");
    crate.transform().SetPosition({2, 3, 0});
    crate.AddComponent<BoxCollider>();
    crate.AddComponent<Rigidbody>();
    for (int i = 0; i < 10; ++i) world.Tick(0.02f);
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, 64, 48);
    FrameImage image;
    std::string error;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(renderer->Render(world, error)) << error;
    // The GL driver (Mesa's software rasteriser here) allocates on its own in every frame, so
    // only our operator new calls are counted.
    const long before = CppHeapAllocations();
    // Past the terrain's repaint check (every 15 frames) and the caches' sweep (every 120).
    for (int i = 0; i < 130; ++i) ASSERT_TRUE(renderer->Render(world, error)) << error;
    EXPECT_EQ(CppHeapAllocations() - before, 0);
    EXPECT_GT(renderer->lastFrame().particles, 0);
    EXPECT_GT(renderer->lastFrame().uiQuads, 2);
    EXPECT_GT(renderer->lastFrame().treeTriangles, 0);
    EXPECT_EQ(renderer->lastFrame().impostorTriangles, 20 * kImpostorTriangles);
}

}  // namespace
}  // namespace engine::gltest
