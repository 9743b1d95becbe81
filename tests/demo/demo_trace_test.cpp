// The demo ride on the benchmark's fixed copy of the riding scene, traced as `rivlo ride`
// traces it: the bikes, their rotators and some of the riders' bones. The bytes must not
// depend on the number of worker threads, and must match the ride recorded before the engine's
// riding loop was reworked for speed (the hash below).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/input/input_script.hpp"
#include "engine/render/gl/builtin_meshes.hpp"
#include "engine/scene/field_trace.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/world.hpp"
#include "game/car_selector.hpp"
#include "game/orvane_ads.hpp"
#include "game/ride_stats.hpp"
#include "game_registry.hpp"
#include "support/test_world.hpp"

namespace rivlo::testing {
namespace {

constexpr const char* kRider = "/Rotator/Wheelie/Lean/Rider/Skeleton/Hips";
const std::string kColumns =
    std::string("SpawnPoint/Sport:Transform.position,SpawnPoint/Sport:RivloBikeController.speed,") +
    "SpawnPoint/Sport:RivloBikeController.currentGear,SpawnPoint/"
    "Sport:RivloBikeController.bikeIsGrounded," +
    "SpawnPoint/Sport/Rotator:Transform.rotation,SpawnPoint/"
    "Sport:RivloBikeController.currentLeanAngle," +
    "SpawnPoint/Tourer:Transform.position,SpawnPoint/Tourer:RivloBikeController.speed," +
    "SpawnPoint/Tourer" + kRider + ":Transform.position," + "SpawnPoint/Tourer" + kRider +
    "/LeftUpperLeg/LeftLowerLeg/LeftFoot:Transform.position," + "SpawnPoint/Tourer" + kRider +
    "/Spine/Chest/RightUpperArm/RightLowerArm:Transform.rotation," + "SpawnPoint/Sport" + kRider +
    "/RightUpperLeg/RightLowerLeg:Transform.rotation";

// The 30 s demo ride at 60 frames per second, as CSV.
std::string DemoTrace(int workerThreads) {
    CarSelector::carIndex = 0;
    OrvaneAds::reklamSayisi = 0;
    engine::WorldSettings settings = engine::testing::IsolatedWorldSettings();
    settings.assetRoot = RIVLO_SOURCE_DIR "/assets";
    settings.workerThreads = workerThreads;
    engine::World world(settings);
    RegisterGameTypes(world.types());
    engine::AddBuiltinMeshes(world.assets());
    world.system<RideStats>();
    EXPECT_TRUE(world.scenes().LoadBuildList("build.json"));
    EXPECT_TRUE(
        world.scenes().LoadSceneFileNow(RIVLO_SOURCE_DIR "/assets/scenes/ride_benchmark.json"));
    engine::InputScript script;
    std::string error;
    EXPECT_TRUE(script.Load(RIVLO_SOURCE_DIR "/assets/inputs/ride_benchmark.txt", error)) << error;
    engine::FieldTrace trace;
    EXPECT_TRUE(trace.AddColumns(kColumns, error)) << error;
    engine::InputScriptPlayer player(script);
    std::ostringstream out;
    constexpr int kFps = 60;
    for (long frame = 0; frame < 30 * kFps; ++frame) {
        player.Apply(world, static_cast<double>(frame) / kFps);
        world.Tick(1.0f / kFps);
        if (frame == 0) {
            EXPECT_TRUE(trace.Begin(world, error)) << error;
            trace.WriteHeader(out);
        }
        trace.WriteRow(world, out, frame, static_cast<double>(frame + 1) / kFps);
    }
    EXPECT_EQ(world.log().Count(engine::LogLevel::Error), 0);
    return out.str();
}

std::uint64_t Fnv1a(const std::string& bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

TEST(DemoTrace, IsTheSameByteForByteForAnyThreadCountAndAsRecorded) {
    const std::string one = DemoTrace(1);
    EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 1801);
    EXPECT_EQ(one, DemoTrace(2));
    EXPECT_EQ(one, DemoTrace(8));
#if defined(__x86_64__)
    // Bullet's prebuilt libraries round differently on other architectures, so the recorded
    // ride is only compared where it was recorded.
    EXPECT_EQ(one.size(), 408599u);
    EXPECT_EQ(Fnv1a(one), 0x97cacab08cdf3933ull) << "the ride differs from the recorded one";
#else
    (void)Fnv1a;
#endif
}

}  // namespace
}  // namespace rivlo::testing
