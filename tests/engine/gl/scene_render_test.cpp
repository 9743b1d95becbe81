// A known scene drawn offscreen, checked pixel by pixel: sky above, the box in the middle,
// the ground below; quality levels change what is drawn.
#include "gl_fixture.hpp"

#include "engine/animation/particle_system.hpp"
#include "engine/camera/camera_brain.hpp"
#include "engine/camera/virtual_camera.hpp"
#include "engine/settings/quality_levels.hpp"

namespace engine::gltest {
namespace {

// Draws small hand-built worlds offscreen and judges each picture by sampling single pixels
// against broad colour classes such as reddish, greenish or sky. A test fills a World, ticks it,
// makes a renderer and reads the frame back into a FrameImage, and is skipped where drawing is not
// possible. Tests that compare two states keep one renderer and change the world or its quality
// level between renders, without ticking again. The centre of the usual 160 by 120 frame is pixel
// (80, 60), with rows counted from the top.
constexpr int kW = 160, kH = 120;

// The camera looks level along +z from 1 m up, the height of the box's centre, so the box covers
// the picture's centre. The box spans y 0.25 to 1.75 with its near face 5.25 m away, and the
// ground at y 0 fills the lower part.
struct BoxOverGround : ::testing::Test {
    World world{TestSettings("box")};
    void SetUp() override {
        AddCamera(world, {0, 1, -6}, {0, 0, 0});
        AddShape(world, "Box", MakeCubeMesh(1.5f), Color{0.9f, 0.1f, 0.1f}, {0, 1, 0});
        AddShape(world, "Ground", MakePlaneMesh(10, 4), Color{0.2f, 0.7f, 0.2f}, {0, 0, 0}, {10, 1, 10});
        world.Tick(0.02f);
    }
};

TEST_F(BoxOverGround, SkyAboveBoxInTheMiddleGroundBelow) {
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kW, kH);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    ASSERT_EQ(image.width, kW);
    ASSERT_EQ(image.height, kH);
    for (int x : {2, kW / 2, kW - 3}) EXPECT_TRUE(IsSky(image.At(x, 1))) << "top row " << x << ": " << Describe(image.At(x, 1));
    EXPECT_TRUE(IsReddish(image.At(kW / 2, kH / 2))) << Describe(image.At(kW / 2, kH / 2));
    for (int x : {5, kW / 2, kW - 6})
        EXPECT_TRUE(IsGreenish(image.At(x, kH - 2))) << "bottom row " << x << ": " << Describe(image.At(x, kH - 2));
    // Beside the box, at its height, the view passes over it to the horizon.
    EXPECT_FALSE(IsReddish(image.At(10, kH / 2)));
    // The cube alone accounts for 12 triangles, so a higher count means the ground was drawn too.
    EXPECT_GT(renderer->lastFrame().triangles, 12);
}

TEST_F(BoxOverGround, TheBoxFollowsItsTransform) {
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kW, kH);
    // Nothing ticks after the move, so the renderer has to read the transform when it draws. With
    // a 60 degree view the near face, x 1.75 to 3.25, lands about 35 to 64 pixels right of centre,
    // around the +40 sampled below.
    world.Find("Box")->transform().SetPosition({2.5f, 1, 0});
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    EXPECT_FALSE(IsReddish(image.At(kW / 2, kH / 2))) << Describe(image.At(kW / 2, kH / 2));
    EXPECT_TRUE(IsReddish(image.At(kW / 2 + 40, kH / 2))) << Describe(image.At(kW / 2 + 40, kH / 2));
}

TEST_F(BoxOverGround, HiddenRenderersAreNotDrawn) {
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kW, kH);
    world.Find("Box")->GetComponent<MeshRenderer>()->SetEnabled(false);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    EXPECT_FALSE(IsReddish(image.At(kW / 2, kH / 2)));
    // The renderer is enabled again first, so only the inactive object can keep the box out of the
    // second picture.
    world.Find("Box")->GetComponent<MeshRenderer>()->SetEnabled(true);
    world.Find("Box")->SetActive(false);
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    EXPECT_FALSE(IsReddish(image.At(kW / 2, kH / 2)));
}

TEST_F(BoxOverGround, WiderFieldOfViewShowsTheBoxSmaller) {
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kW, kH);
    FrameImage narrow, wide;
    RIVLO_RENDER_OR_SKIP(renderer, world, narrow);
    world.Find("Main Camera")->GetComponent<Camera>()->fieldOfView = 100;
    RIVLO_RENDER_OR_SKIP(renderer, world, wide);
    // Counts reddish pixels along the middle row, which crosses the box at its full width. The
    // near face is 1.5 m wide at 5.25 m: about 30 pixels at 60 degrees and about 14 at 100, well
    // clear of the margin of 5.
    const auto redWidth = [](const FrameImage& im) {
        int n = 0;
        for (int x = 0; x < im.width; ++x) n += IsReddish(im.At(x, im.height / 2));
        return n;
    };
    EXPECT_GT(redWidth(narrow), redWidth(wide) + 5);
}

TEST_F(BoxOverGround, TheViewIsTheLiveVirtualCameraThroughTheBrain) {
    // The real camera starts looking away; the brain moves it to the virtual camera's pose and lens.
    SceneObject& cam = *world.Find("Main Camera");
    // A half turn points the camera along -z, so the box can reach the picture only if the brain
    // overrides this pose.
    cam.transform().SetRotation(Quaternion::Euler(0, 180, 0));
    // With no blend time the brain cuts to the shot, so the lens can be compared exactly after
    // these few ticks.
    cam.AddComponent<CameraBrain>().blendTime = 0;
    SceneObject& shot = world.CreateObject("Close Shot");
    shot.transform().SetPosition({0, 1, -3});
    shot.AddComponent<VirtualCamera>().lens.fieldOfView = 90;
    world.Tick(0.02f);
    world.Tick(0.02f);
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kW, kH);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    EXPECT_FLOAT_EQ(cam.GetComponent<Camera>()->fieldOfView, 90);
    EXPECT_TRUE(IsReddish(image.At(kW / 2, kH / 2))) << Describe(image.At(kW / 2, kH / 2));
}

TEST(SceneRenderFallback, WithoutACameraTheSceneIsFramed) {
    World world(TestSettings("fallback"));
    // The box stands far from the origin, so red in the centre shows that the view was fitted to
    // the scene's contents and not just aimed at the origin.
    AddShape(world, "Box", MakeCubeMesh(2), Color{0.9f, 0.1f, 0.1f}, {30, 5, 30});
    world.Tick(0.02f);
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kW, kH);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    EXPECT_TRUE(IsReddish(image.At(kW / 2, kH / 2))) << Describe(image.At(kW / 2, kH / 2));
}

TEST(SceneRenderVertexColours, TranslucentVertexColoursBlendOverWhatIsBehind) {
    World world(TestSettings("vertex"));
    AddCamera(world, {0, 0, -5}, {0, 0, 0});
    AddShape(world, "Back", MakeCubeMesh(4), Color{0.0f, 0.0f, 0.9f}, {0, 0, 3});
    auto quad = std::make_shared<Mesh>("mark");
    // The quad lies at z 0, in front of the blue box's near face at z 1. Its corners run clockwise
    // as the camera sees them.
    const Vector3 v[4] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    // Alpha 128 of 255 is about one half, so red and blue should both survive in the blend.
    const Color32 c[4] = {{255, 0, 0, 128}, {255, 0, 0, 128}, {255, 0, 0, 128}, {255, 0, 0, 128}};
    const int t[6] = {0, 1, 2, 0, 2, 3};
    quad->SetVertices(v);
    quad->SetColors(c);
    ASSERT_TRUE(quad->SetTriangles(t));
    quad->RecalculateBounds();
    AddShape(world, "Mark", quad, Color::White(), {0, 0, 0});
    world.Tick(0.02f);
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kW, kH);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    const Color32 mid = image.At(kW / 2, kH / 2);
    // The limits are low because lighting may darken either colour; what matters is that neither
    // one vanishes.
    EXPECT_GT(mid.r, 50) << Describe(mid);
    EXPECT_GT(mid.b, 30) << "the blue box shows through: " << Describe(mid);
}

TEST(SceneRenderParticles, ParticlesDrawAsCameraFacingQuads) {
    World world(TestSettings("particles"));
    AddCamera(world, {0, 0, -5}, {0, 0, 0});
    SceneObject& smoke = world.CreateObject("Smoke");
    ParticleSystem& ps = smoke.AddComponent<ParticleSystem>();
    // Automatic play is off, so the burst from Emit is the one under test. Zero speed and zero
    // radius keep its particles together at the origin, and a 10 s lifetime outlasts the 0.02 s
    // tick that follows.
    ps.playOnAwake = false;
    ps.startSpeed = 0;
    ps.startSize = 2;
    ps.startLifetime = 10;
    ps.startColor = Color{1, 0, 1, 1};
    ps.shapeRadius = 0;
    world.Tick(0.02f);
    ps.Emit(3);
    world.Tick(0.02f);
    ASSERT_GT(ps.particleCount(), 0);
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kW, kH);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    const Color32 mid = image.At(kW / 2, kH / 2);
    EXPECT_GT(mid.r, 180) << Describe(mid);
    EXPECT_LT(mid.g, 120) << Describe(mid);
    EXPECT_GT(mid.b, 180) << Describe(mid);
    // A quad 2 m wide at 5 m reaches about 21 pixels from the centre, so the corner must still
    // show sky.
    EXPECT_TRUE(IsSky(image.At(5, 5)));
    EXPECT_EQ(renderer->lastFrame().particles, ps.particleCount());
}

TEST(SceneRenderQuality, DrawDistanceFollowsTheQualityLevel) {
    World world(TestSettings("distance"));
    AddCamera(world, {0, 5, -300}, {0, 0, 0});
    // A 60 m cube centred at z 0 has its near face at z -30, which is 270 m from the camera at z
    // -300.
    AddShape(world, "Far", MakeCubeMesh(60), Color{0.9f, 0.1f, 0.1f}, {0, 5, 0});
    world.Tick(0.02f);
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kW, kH);
    FrameImage image;
    world.quality().Set(world.quality().count() - 1);
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    EXPECT_TRUE(IsReddish(image.At(kW / 2, kH / 2))) << "High draws 270 m away: " << Describe(image.At(kW / 2, kH / 2));
    world.quality().Set(0);
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    EXPECT_FALSE(IsReddish(image.At(kW / 2, kH / 2))) << "Low stops short of it";
    // The cube is the only shape in this world, so a zero count shows that it was left out
    // altogether and not merely drawn in another colour.
    EXPECT_EQ(renderer->lastFrame().triangles, 0);
}

TEST(SceneRenderQuality, ShadowsFallOnTheGroundWhenTheLevelHasThem) {
    World world(TestSettings("shadows"));
    // A pitch of 90 degrees looks straight down from 10 m, so the ground around the origin fills
    // the picture and +x runs to the right.
    AddCamera(world, {0, 10, 0}, {90, 0, 0});
    AddShape(world, "Box", MakeCubeMesh(1), Color{0.9f, 0.9f, 0.9f}, {0, 2, 0});
    AddShape(world, "Ground", MakePlaneMesh(10, 4), Color{0.8f, 0.8f, 0.8f}, {0, 0, 0}, {4, 1, 4});
    world.Tick(0.02f);
    constexpr int kSide = 128;
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kSide, kSide);
    renderer->look.lightDirection = {1, -1, 0};  // the box's shadow falls 1 to 3 m along +x
    // Turns 2 m, the middle of the shadow, into a pixel column. The view is 60 degrees, half of it
    // 0.5236 radians, so half the picture covers 10 * tan(30°) = 5.77 m of ground. 2 / 5.77 * 64
    // is 22 after truncation, giving column 86.
    const int shadowX = kSide / 2 + static_cast<int>(2.0f / (10 * std::tan(0.5236f)) * (kSide / 2));
    // The mirrored column, 42, sees ground at the same distance on the unshadowed side, so
    // brightness differs only through the shadow.
    const int litX = kSide - shadowX;
    FrameImage image;
    world.quality().Set(world.quality().count() - 1);
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    const Color32 shadowed = image.At(shadowX, kSide / 2), lit = image.At(litX, kSide / 2);
    EXPECT_LT(shadowed.r + 40, lit.r) << Describe(shadowed) << " vs " << Describe(lit);
    world.quality().Set(0);
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    EXPECT_NEAR(image.At(shadowX, kSide / 2).r, image.At(litX, kSide / 2).r, 3) << "Low has no shadows";

    // Along z too: from above, +z is up the picture.
    world.quality().Set(world.quality().count() - 1);
    // The light now slants along z at the same 45 degrees, so the same 2 m offset applies to rows
    // instead of columns.
    renderer->look.lightDirection = {0, -1, 1};
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    // Rows count downwards, so the shadowed side at +z is the smaller row: 128 - 86 = 42 for
    // north, and 86 for south.
    const Color32 north = image.At(kSide / 2, kSide - shadowX), south = image.At(kSide / 2, shadowX);
    EXPECT_LT(north.r + 40, south.r) << Describe(north) << " vs " << Describe(south);
}

TEST(SceneRenderQuality, ResolutionScaleKeepsTheTargetSize) {
    World world(TestSettings("scale"));
    AddCamera(world, {0, 1, -6}, {0, 0, 0});
    AddShape(world, "Box", MakeCubeMesh(1.5f), Color{0.9f, 0.1f, 0.1f}, {0, 1, 0});
    world.Tick(0.02f);
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kW, kH);
    world.quality().Set(0);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    // Whatever resolution the level draws at, the picture read back must have the size given to
    // the renderer. The red centre then shows that the scene still fills that picture as expected.
    EXPECT_EQ(image.width, kW);
    EXPECT_EQ(image.height, kH);
    EXPECT_TRUE(IsReddish(image.At(kW / 2, kH / 2)));
}

}  // namespace
}  // namespace engine::gltest
