// The demo ride drawn offscreen: while riding, the bike and its rider are drawn with their
// model meshes where the bike is (their paint in the bike's screen box, no collider stand-in);
// after the crash into the leaning wall the ragdoll is drawn with the rider's body parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bike/ragdoll_activator.hpp"
#include "bike/rivlo_bike_controller.hpp"
#include "engine/input/input_script.hpp"
#include "engine/render/gl/render_view.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "game_registry.hpp"
#include "gl_fixture.hpp"

namespace engine::gltest {
namespace {

constexpr int kW = 480, kH = 270;

struct ScreenBox {
    int x0 = kW, y0 = kH, x1 = -1, y1 = -1;  // pixels, rows from the top
    bool empty() const { return x1 < x0 || y1 < y0; }
};

// The screen box of everything `root` draws, seen from the world's current view.
ScreenBox BoxOnScreen(const World& world, const SceneObject& root) {
    const RenderView view = FindRenderView(world);
    const Matrix4x4 toClip = PerspectiveMatrix(view.fieldOfView, static_cast<float>(kW) / kH, view.nearClip, view.farClip) *
                             ViewMatrix(view);
    std::vector<MeshRenderer*> renderers;
    root.GetComponentsInChildren(renderers);
    ScreenBox box;
    for (const MeshRenderer* r : renderers) {
        const Bounds b = r->bounds();
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 p{corner & 1 ? b.max().x : b.min().x, corner & 2 ? b.max().y : b.min().y,
                            corner & 4 ? b.max().z : b.min().z};
            const Vector4 c = toClip * Vector4{p.x, p.y, p.z, 1};
            if (c.w <= 0) continue;
            const int x = static_cast<int>((c.x / c.w * 0.5f + 0.5f) * kW), y = static_cast<int>((0.5f - c.y / c.w * 0.5f) * kH);
            box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
        }
    }
    return {std::max(box.x0, 0), std::max(box.y0, 0), std::min(box.x1, kW - 1), std::min(box.y1, kH - 1)};
}

// The most saturated paint a part's mesh file gives it: the colour that tells it apart.
Color Paint(const SceneObject& part) {
    const MeshFilter* filter = part.GetComponent<MeshFilter>();
    Color best = Color::White();
    float bestSaturation = -1;
    for (const auto& m : filter->sharedMesh->materials) {
        const Color c = m->color;
        const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
        if (hi > 0 && (hi - lo) / hi > bestSaturation) {
            bestSaturation = (hi - lo) / hi;
            best = c;
        }
    }
    return best;
}

// Pixels in the box whose hue is the colour's: each channel over the brightest within 0.15 of
// the colour's own, whatever the light and shade made of its brightness.
int PixelsOfHue(const FrameImage& image, const ScreenBox& box, Color colour) {
    const float top = std::max({colour.r, colour.g, colour.b});
    const float want[3] = {colour.r / top, colour.g / top, colour.b / top};
    int n = 0;
    for (int y = box.y0; y <= box.y1; ++y)
        for (int x = box.x0; x <= box.x1; ++x) {
            const Color32 p = image.At(x, y);
            const float hi = std::max({p.r, p.g, p.b});
            if (hi < 40) continue;
            const float got[3] = {p.r / hi, p.g / hi, p.b / hi};
            n += std::fabs(got[0] - want[0]) < 0.15f && std::fabs(got[1] - want[1]) < 0.15f && std::fabs(got[2] - want[2]) < 0.15f;
        }
    return n;
}

// Pixels in the box that differ between two pictures.
int Differences(const FrameImage& a, const FrameImage& b, const ScreenBox& box) {
    int n = 0;
    for (int y = box.y0; y <= box.y1; ++y)
        for (int x = box.x0; x <= box.x1; ++x) n += !(a.At(x, y) == b.At(x, y));
    return n;
}

class DemoRide : public ::testing::Test {
protected:
    void SetUp() override {
        settings_.assetRoot = std::string(RIVLO_SOURCE_DIR) + "/assets";
        world_ = std::make_unique<World>(settings_);
        rivlo::RegisterGameTypes(world_->types());
        AddBuiltinMeshes(world_->assets());
        world_->scenes().LoadBuildList("build.json");
        ASSERT_TRUE(world_->scenes().LoadSceneFileNow(settings_.assetRoot / "scenes" / "ride.json"));
        std::string error;
        ASSERT_TRUE(script_.Load(settings_.assetRoot / "inputs" / "demo.txt", error)) << error;
        for (const auto& e : world_->log().entries()) EXPECT_NE(e.level, LogLevel::Error) << e.text;
    }
    void RideTo(double seconds) {
        for (; frame_ / 50.0 < seconds; ++frame_) {
            player_.Apply(*world_, frame_ / 50.0);
            world_->Tick(0.02f);
        }
    }
    SceneObject& Find(const char* path) {
        SceneObject* o = world_->Find(path);
        EXPECT_TRUE(o) << path;
        return *o;
    }

    WorldSettings settings_ = TestSettings("demo-ride");
    std::unique_ptr<World> world_;
    InputScript script_;
    InputScriptPlayer player_{script_};
    int frame_ = 0;
};

TEST_F(DemoRide, TheBikeAndRiderAreDrawnWithTheirMeshesAndTheRagdollWithTheBodyParts) {
    RideTo(3.7);
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kW, kH);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, *world_, image);
    SceneObject& bike = Find("SpawnPoint/Sport");
    const ScreenBox box = BoxOnScreen(*world_, bike);
    ASSERT_FALSE(box.empty()) << "the bike is in view";
    const char* lean = "SpawnPoint/Sport/Rotator/Wheelie/Lean";
    const std::string body = std::string(lean) + "/Model/Body", skeleton = std::string(lean) + "/Rider/Skeleton/Hips";
    const Color fairing = Paint(Find(body.c_str()));
    const Color jacket = Paint(Find((skeleton + "/Spine/Chest").c_str()));
    const Color helmet = Paint(Find((skeleton + "/Spine/Chest/Neck/Head").c_str()));
    EXPECT_GT(PixelsOfHue(image, box, fairing), 15) << "the bike's paint";
    EXPECT_GT(PixelsOfHue(image, box, jacket), 15) << "the rider's jacket";
    EXPECT_GT(PixelsOfHue(image, box, helmet), 5) << "the rider's helmet";
    EXPECT_TRUE(IsSky(image.At(kW / 2, 2))) << Describe(image.At(kW / 2, 2));
    // Collider stand-ins are drawn only for bodies without art: turning them off changes nothing.
    FrameImage withoutColliders;
    renderer->look.drawColliders = false;
    RIVLO_RENDER_OR_SKIP(renderer, *world_, withoutColliders);
    EXPECT_EQ(Differences(image, withoutColliders, box), 0) << "no collider stand-in";
    renderer->look.drawColliders = true;

    // Full throttle into the grove past the track's end throws the rider off at a tree.
    RideTo(11.5);
    const auto* activator = bike.GetComponent<rivlo::RagdollActivator>();
    ASSERT_TRUE(activator && activator->characterRagdollInstance) << "crashed";
    SceneObject& ragdoll = *activator->characterRagdollInstance;
    std::vector<Collider*> bodies;
    ragdoll.GetComponentsInChildren(bodies);
    ASSERT_GT(bodies.size(), 10u);
    for (const Collider* c : bodies) {
        const MeshFilter* filter = c->GetComponent<MeshFilter>();
        EXPECT_TRUE(filter && filter->sharedMesh && !filter->sharedMesh->triangles().empty()) << c->sceneObject().path();
    }
    RIVLO_RENDER_OR_SKIP(renderer, *world_, image);
    const ScreenBox fallen = BoxOnScreen(*world_, ragdoll);
    ASSERT_FALSE(fallen.empty()) << "the camera follows the ragdoll";
    EXPECT_GT(PixelsOfHue(image, fallen, jacket), 15) << "the ragdoll wears the rider's jacket";
    EXPECT_GT(PixelsOfHue(image, fallen, helmet), 5) << "and helmet";
    renderer->look.drawColliders = false;
    RIVLO_RENDER_OR_SKIP(renderer, *world_, withoutColliders);
    EXPECT_EQ(Differences(image, withoutColliders, fallen), 0) << "no collider stand-ins";
}

}  // namespace
}  // namespace engine::gltest
