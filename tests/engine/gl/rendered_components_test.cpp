// The renderer finds what it draws again only when the world's structure changed: new and
// hidden objects show up in the next frame, moves do not cost a search, and plain fields that
// scripts assign are read every frame.
#include <optional>

#include "engine/physics/primitive_colliders.hpp"
#include "engine/render/gl/rendered_components.hpp"
#include "engine/scene/template.hpp"
#include "gl_fixture.hpp"

namespace engine::gltest {
namespace {

constexpr int kW = 160, kH = 120;

Color32 Centre(const FrameImage& image) { return image.At(kW / 2, kH / 2); }
// Neither sky, ground nor the red shapes.
bool IsYellowish(Color32 c) { return c.r > 120 && c.g > 120 && c.b < 60; }
constexpr Color kYellow{0.9f, 0.9f, 0.1f};

struct EmptyGround : ::testing::Test {
    World world{TestSettings("found")};
    void SetUp() override {
        AddCamera(world, {0, 1, -6}, {0, 0, 0});
        AddShape(world, "Ground", MakePlaneMesh(10, 4), Color{0.2f, 0.7f, 0.2f}, {0, 0, 0}, {10, 1, 10});
        world.Tick(0.02f);
    }
    std::uint64_t searches() { return world.system<RenderedComponents>().searches(); }
};

TEST_F(EmptyGround, InstancesAppearHideAndMoveWithoutASearchForTheMove) {
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kW, kH);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    const FrameStats ground = renderer->lastFrame();
    EXPECT_FALSE(IsReddish(Centre(image))) << Describe(Centre(image));

    // (a) A template instance with a mesh renderer is drawn in the next frame.
    Template tpl(world, "Crate");
    tpl.root().AddComponent<MeshFilter>().SetMesh(MakeCubeMesh(1.5f));
    auto red = std::make_shared<RenderMaterial>("Standard");
    red->color = Color{0.9f, 0.1f, 0.1f};
    tpl.root().AddComponent<MeshRenderer>().SetMaterial(red);
    SceneObject& crate = world.Instantiate(tpl, Vector3{0, 1, 0}, Quaternion::Identity());
    world.Tick(0.02f);
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    EXPECT_TRUE(IsReddish(Centre(image))) << Describe(Centre(image));
    EXPECT_EQ(renderer->lastFrame().triangles, ground.triangles + 12);
    EXPECT_GT(renderer->lastFrame().drawCalls, ground.drawCalls);

    // (b) Deactivated, it is gone from the next frame.
    crate.SetActive(false);
    world.Tick(0.02f);
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    EXPECT_FALSE(IsReddish(Centre(image))) << Describe(Centre(image));
    EXPECT_EQ(renderer->lastFrame().triangles, ground.triangles);
    EXPECT_EQ(renderer->lastFrame().drawCalls, ground.drawCalls);

    // (c) Active again and drawn, then only moved: drawn at its new place, found lists kept.
    crate.SetActive(true);
    world.Tick(0.02f);
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    EXPECT_TRUE(IsReddish(Centre(image))) << Describe(Centre(image));
    const std::uint64_t version = world.structureVersion();
    const std::uint64_t searchesBefore = searches();
    crate.transform().SetPosition({2.5f, 1, 0});
    world.Tick(0.02f);
    ASSERT_EQ(world.structureVersion(), version) << "a move is not a structure change";
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    EXPECT_EQ(searches(), searchesBefore);
    EXPECT_FALSE(IsReddish(Centre(image))) << Describe(Centre(image));
    const Color32 moved = image.At(kW / 2 + 40, kH / 2);
    EXPECT_TRUE(IsReddish(moved)) << Describe(moved);
    EXPECT_EQ(renderer->lastFrame().triangles, ground.triangles + 12);
}

TEST_F(EmptyGround, FieldsAssignedDirectlyAreReadEveryFrame) {
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kW, kH);
    SceneObject& box = AddShape(world, "Box", MakeCubeMesh(1.5f), Color{0.9f, 0.1f, 0.1f}, {0, 1, 0});
    SceneObject& post = world.CreateObject("Post");
    post.transform().SetPosition({-2.5f, 1, 0});
    BoxCollider& postCollider = post.AddComponent<BoxCollider>();
    world.Tick(0.02f);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    const FrameStats before = renderer->lastFrame();
    const std::uint64_t searchesBefore = searches();
    const std::uint64_t version = world.structureVersion();

    // A script swaps the mesh, recolours the material and turns the collider into a trigger,
    // none of which changes the structure.
    const auto sphere = MakeSphereMesh(0.75f, 16, 10);
    box.GetComponent<MeshFilter>()->sharedMesh = sphere;
    box.GetComponent<MeshRenderer>()->material()->color = kYellow;
    postCollider.isTrigger = true;
    ASSERT_EQ(world.structureVersion(), version);
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    EXPECT_EQ(searches(), searchesBefore);
    EXPECT_FALSE(IsReddish(Centre(image))) << Describe(Centre(image));
    EXPECT_TRUE(IsYellowish(Centre(image))) << Describe(Centre(image));
    const int sphereTriangles = static_cast<int>(sphere->triangles().size() / 3);
    EXPECT_EQ(renderer->lastFrame().triangles, before.triangles - 12 - 12 + sphereTriangles)
        << "the box became a sphere and the trigger's stand-in box is no longer drawn";

    // Drawing colliders switched off and on again finds them without a structure change.
    renderer->look.drawColliders = false;
    postCollider.isTrigger = false;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    const int withoutColliders = renderer->lastFrame().triangles;
    renderer->look.drawColliders = true;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    EXPECT_EQ(renderer->lastFrame().triangles, withoutColliders + 12);
}

TEST(RenderedComponentsWorlds, ANewWorldInTheSameStorageIsSearchedAfresh) {
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kW, kH);
    std::optional<World> world;
    world.emplace(TestSettings("found-first"));
    AddCamera(*world, {0, 1, -6}, {0, 0, 0});
    AddShape(*world, "Box", MakeCubeMesh(1.5f), Color{0.9f, 0.1f, 0.1f}, {0, 1, 0});
    world->Tick(0.02f);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, *world, image);
    ASSERT_TRUE(IsReddish(Centre(image))) << Describe(Centre(image));
    const std::uint64_t firstVersion = world->structureVersion();

    // The next world sits where the first one was and reaches the same structure version.
    world.reset();
    world.emplace(TestSettings("found-second"));
    AddCamera(*world, {0, 1, -6}, {0, 0, 0});
    AddShape(*world, "Box", MakeCubeMesh(1.5f), kYellow, {0, 1, 0});
    world->Tick(0.02f);
    ASSERT_LE(world->structureVersion(), firstVersion);
    while (world->structureVersion() < firstVersion) world->NoteStructureChanged();
    RIVLO_RENDER_OR_SKIP(renderer, *world, image);
    EXPECT_FALSE(IsReddish(Centre(image))) << Describe(Centre(image));
    EXPECT_TRUE(IsYellowish(Centre(image))) << Describe(Centre(image));
}

}  // namespace
}  // namespace engine::gltest
