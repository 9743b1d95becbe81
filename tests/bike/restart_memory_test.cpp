// A long session of restarts and crashes: every restart gives back what the last one took.
#include <gtest/gtest.h>
#include <malloc.h>

#include <fstream>

#include "bike/ragdoll_activator.hpp"
#include "bike_test_world.hpp"
#include "engine/scene/scene_manager.hpp"

namespace rivlo::testing {
namespace {

// One terrain tile, one bike that can crash into a ragdoll and a dummy bike.
constexpr const char* kCrashScene = R"({"objects": [
  {"name": "Tile", "components": [{"type": "TerrainTile", "fields": {"terrainData": {
    "size": [32, 10, 32], "heightmapResolution": 33, "alphamapResolution": 16, "detailResolution": 16,
    "heights": {"noise": {"seed": 7, "wavelength": 20, "octaves": 3}}}}}]},
  {"name": "Bike", "position": [16, 12, 16], "components": [
    {"type": "Rigidbody", "fields": {"mass": 180}},
    {"type": "RagdollActivator", "fields": {"dummyBikeTemplate": "templates/dummy_bike.json",
      "characterRagdollTemplate": "templates/ragdoll.json"}}],
   "children": [{"name": "Body", "components": [{"type": "CapsuleCollider",
     "fields": {"center": [0, 0.45, 0], "radius": 0.25, "height": 1.2, "direction": 2}}]}]}
]})";

struct Figures {
    std::size_t objects = 0;
    std::size_t heapBytes = 0;
};

Figures RestartAndCrash(BikeTestWorld& w, const std::filesystem::path& scene) {
    EXPECT_TRUE(w.world.scenes().LoadSceneFileNow(scene));
    w.Tick(5);
    w.Get<RagdollActivator>("Bike").ForceActivateRagdoll();
    w.Tick(20);
    w.world.log().Clear();
    return {w.world.objectCount(), mallinfo2().uordblks};
}

TEST(RestartMemory, AHundredRestartsWithACrashEndWhereTheFirstFewDid) {
    BikeTestWorld w;
    const auto scene = engine::testing::TestFolder("scene") / "crash.json";
    std::filesystem::create_directories(scene.parent_path());
    std::ofstream(scene) << kCrashScene;
    Figures warm;
    for (int i = 0; i < 10; ++i) warm = RestartAndCrash(w, scene);
    ASSERT_GT(warm.objects, 3u);
    EXPECT_EQ(w.CountNamed("Ragdoll"), 1);
    Figures last;
    for (int i = 10; i < 100; ++i) last = RestartAndCrash(w, scene);
    EXPECT_EQ(last.objects, warm.objects);
    EXPECT_EQ(w.CountNamed("Ragdoll"), 1) << "the earlier ragdolls went with their scenes";
    // The heap may differ by what allocator bookkeeping and container growth leave, not by a
    // scene's worth of objects per restart.
    const double grown = static_cast<double>(last.heapBytes) - static_cast<double>(warm.heapBytes);
    EXPECT_LT(grown, 64.0 * 1024) << "heap grew by " << grown << " bytes over 90 restarts";
}

}  // namespace
}  // namespace rivlo::testing
