// The bike test scene after a few seconds of riding: the bike (drawn as its collider until it
// has art) is in view, over the ground.
#include <gtest/gtest.h>

#include "engine/input/input_script.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game_registry.hpp"
#include "gl_fixture.hpp"

namespace engine::gltest {
namespace {

TEST(RidingScene, TheBikeIsInViewAfterAFewSecondsOfRiding) {
    WorldSettings settings = TestSettings("riding");
    settings.assetRoot = std::string(RIVLO_SOURCE_DIR) + "/assets";
    World world(settings);
    rivlo::RegisterGameTypes(world.types());
    AddBuiltinMeshes(world.assets());
    ASSERT_TRUE(world.scenes().LoadSceneFileNow(settings.assetRoot / "scenes" / "bike_test.json"));
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Load(settings.assetRoot / "inputs" / "demo.txt", error)) << error;
    InputScriptPlayer player(script);
    for (int frame = 0; frame < 150; ++frame) {
        player.Apply(world, frame / 50.0);
        world.Tick(0.02f);
    }
    constexpr int kW = 320, kH = 180;
    RIVLO_MAKE_RENDERER_OR_SKIP(renderer, kW, kH);
    FrameImage image;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    // Orange, the colour of moving bodies, in the middle third of the picture.
    const auto bikePixels = [&] {
        int n = 0;
        for (int y = kH / 3; y < kH * 2 / 3; ++y)
            for (int x = kW / 3; x < kW * 2 / 3; ++x) {
                const Color32 c = image.At(x, y);
                n += c.r > 120 && c.b + 60 < c.r && c.g * 10 > c.r * 3 && c.g * 10 < c.r * 8;
            }
        return n;
    };
    EXPECT_GT(bikePixels(), 20);
    EXPECT_TRUE(IsSky(image.At(kW / 2, 2))) << Describe(image.At(kW / 2, 2));
    renderer->look.drawColliders = false;
    RIVLO_RENDER_OR_SKIP(renderer, world, image);
    EXPECT_EQ(bikePixels(), 0) << "nothing else in the scene is orange";
}

}  // namespace
}  // namespace engine::gltest
