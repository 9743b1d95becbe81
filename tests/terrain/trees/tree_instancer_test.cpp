// Trees near the camera become template instances with colliders: a ray from above meets a tree
// where the tile holds one, the set follows the camera, and far trees stay out of the scene.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/camera/camera.hpp"
#include "engine/core/raycast_hit.hpp"
#include "engine/physics/physics.hpp"
#include "engine/scene/assets.hpp"
#include "engine/settings/quality_levels.hpp"
#include "terrain/trees/tree_instancer.hpp"
#include "tree_world.hpp"

using namespace rivlo;
using namespace rivlo::test;

TEST(TreeInstancer, PlacesSolidTreesAroundTheCameraOnly) {
    TreeWorld w;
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
    TreeInstancer& instancer = w.composerObject->AddComponent<TreeInstancer>();
    instancer.radius = 60;
    engine::SceneObject& cam = w.world.CreateObject("Camera");
    cam.AddComponent<engine::Camera>();
    cam.transform().SetPosition({256, 30, 256});
    ASSERT_GT(w.ComposeAndFinish(), 0);
    w.Tick();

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
