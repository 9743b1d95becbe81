// Trees near the camera become template instances with colliders: a ray from above meets a tree
// where the tile holds one, the set follows the camera, and far trees stay out of the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/camera/camera.hpp"
#include "engine/core/raycast_hit.hpp"
#include "engine/physics/physics.hpp"
#include "engine/scene/assets.hpp"
#include "engine/settings/quality_levels.hpp"
#include "support/allocation_counter.hpp"
#include "terrain/trees/tree_instancer.hpp"
#include "tree_world.hpp"

using namespace rivlo;
using namespace rivlo::test;

namespace {

// Woods of the shipped fir over the test world, placed within 60 m of a camera at the centre.
struct FirWoods {
    TreeWorld w;
    TreeInstancer* instancer = nullptr;
    engine::SceneObject* cam = nullptr;

    void Build() {
        w.world.log().EchoToStderr(true, engine::LogLevel::Error);
        // The shipped fir and its model, in the test world's own asset folder.
        const std::filesystem::path shipped = std::filesystem::path(RIVLO_SOURCE_DIR) / "assets";
        const std::filesystem::path root = w.world.config().assetRoot;
        for (const char* f : {"templates/tree_fir.json", "models/trees.glb"}) {
            std::filesystem::create_directories((root / f).parent_path());
            std::filesystem::copy_file(shipped / f, root / f, std::filesystem::copy_options::overwrite_existing);
        }
        auto fir = w.world.assets().LoadTemplate("templates/tree_fir.json");
        ASSERT_NE(fir, nullptr);
        TreeStamp& s = w.AddTreeStamp("Trees", 2);
        s.prototypes[0].templateObject = fir;
        instancer = &w.composerObject->AddComponent<TreeInstancer>();
        instancer->radius = 60;
        cam = &w.world.CreateObject("Camera");
        cam->AddComponent<engine::Camera>();
        cam->transform().SetPosition({256, 30, 256});
        ASSERT_GT(w.ComposeAndFinish(), 0);
        w.Tick();
    }
};

}  // namespace

TEST(TreeInstancer, PlacesSolidTreesAroundTheCameraOnly) {
    FirWoods woods;
    ASSERT_NO_FATAL_FAILURE(woods.Build());
    TreeWorld& w = woods.w;
    TreeInstancer& instancer = *woods.instancer;
    engine::SceneObject& cam = *woods.cam;

    const auto& q = w.world.quality();
    const float reach = 60 * (q.count() > 1 ? 0.5f + 0.5f * static_cast<float>(q.current()) / static_cast<float>(q.count() - 1) : 1.0f);
    int within = 0;
    engine::Vector2 first{};
    for (const engine::Vector2& p : w.TreePositions())
        if (std::hypot(p.x - 256, p.y - 256) <= reach) {
            if (within++ == 0) first = p;
        }
    ASSERT_GT(within, 10);
    EXPECT_EQ(instancer.PlacedCount(), within);
    EXPECT_LT(instancer.PlacedCount(), w.TreeCount());

    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast(w.world, {first.x, 50, first.y}, {0, -1, 0}, hit, 100));
    EXPECT_GT(hit.point.y, 3.0f) << "the ray meets the tree's trunk above the ground";

    // The camera moves away: the trees go with it.
    cam.transform().SetPosition({-400, 30, -400});
    w.Tick();
    EXPECT_EQ(instancer.PlacedCount(), 0);
}

// The pools are grown when the trees arrive, so riding through the woods, with trees and their
// colliders coming and going, instantiates nothing; once the physics world's own pools have seen
// the most trees at once (a first pass), riding the same way again allocates nothing at all.
TEST(TreeInstancer, RidingThroughTheWoodsAllocatesNothing) {
    FirWoods woods;
    ASSERT_NO_FATAL_FAILURE(woods.Build());
    const auto pass = [&](int& fewest, int& most) {
        for (int i = 0; i <= 200; ++i) {
            const float t = static_cast<float>(i) / 200;
            woods.cam->transform().SetPosition({20 + 470 * t, 30, 480 - 300 * t});
            woods.w.Tick();
            fewest = std::min(fewest, woods.instancer->PlacedCount());
            most = std::max(most, woods.instancer->PlacedCount());
        }
    };
    int fewest = woods.instancer->PlacedCount(), most = fewest;
    const std::size_t objects = woods.w.world.objectCount();
    pass(fewest, most);
    EXPECT_EQ(woods.w.world.objectCount(), objects) << "no tree instantiated on the way";
    const long before = HeapAllocations();
    pass(fewest, most);
    EXPECT_EQ(HeapAllocations() - before, 0);
    EXPECT_GT(most - fewest, 10) << "trees came and went";
}
