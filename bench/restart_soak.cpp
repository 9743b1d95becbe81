// A long session of restarts: the riding scene is loaded again 1,000 times, each time ridden
// for half a second, and the heap in use is reported after the first few restarts and at the
// end. A world that gives back what each scene took ends where it started.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "engine/render/gl/builtin_meshes.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/world.hpp"
#include "game_registry.hpp"

namespace {

constexpr int kRestarts = 1000;
constexpr int kWarmRestarts = 10;

double HeapInUse() { return static_cast<double>(mallinfo2().uordblks); }

void RestartRidingScene(benchmark::State& state) {
    engine::WorldSettings s;
    s.assetRoot = RIVLO_SOURCE_DIR "/assets";
    s.settingsFile = std::string(P_tmpdir) + "/rivlo-bench-restart-settings.json";
    engine::World world(s);
    rivlo::RegisterGameTypes(world.types());
    engine::AddBuiltinMeshes(world.assets());
    const std::string scene = RIVLO_SOURCE_DIR "/assets/scenes/ride.json";
    double warmHeap = 0, warmObjects = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRestarts; ++i) {
            if (!world.scenes().LoadSceneFileNow(scene)) state.SkipWithError("the riding scene did not load");
            for (int f = 0; f < 30; ++f) world.Tick(1.0f / 60);
            world.log().Clear();
            if (i + 1 == kWarmRestarts) {
                warmHeap = HeapInUse();
                warmObjects = static_cast<double>(world.objectCount());
            }
        }
    }
    state.counters["objects_after_10"] = warmObjects;
    state.counters["objects_after_1000"] = static_cast<double>(world.objectCount());
    state.counters["heap_MB_after_10"] = warmHeap / 1e6;
    state.counters["heap_MB_after_1000"] = HeapInUse() / 1e6;
}

}  // namespace

BENCHMARK(RestartRidingScene)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
