// Riding the whole world headless, the simulation alone: assets/scenes/ride.json read the way
// the game reads it, its composition left to finish (OnFinishedUpdating), then the demo script
// ridden at 60 Hz for its 30 s. Only the riding frames are timed; composition is measured by
// bench_world_compose.
//   realTime     seconds ridden per second of frame time (the benchmark's goal: 500 or more);
//   meanFrameMs  the mean riding frame, worstFrameMs the slowest;
//   allocs/frame heap allocations per riding frame, every allocation function counted.
// Argument: worker threads. RIVLO_BENCH_ASSETS names another asset root holding
// scenes/ride.json; RIVLO_BENCH_INPUT another script, relative to the asset root.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/input/input_script.hpp"
#include "engine/scene/world.hpp"
#include "support/allocation_counter.hpp"
#include "terrain/core/geoloom.hpp"
#include "world_setup.hpp"

using namespace rivlo;

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60;
constexpr int kFps = 60;
constexpr double kRideSeconds = 30;
constexpr int kMaxCompositionFrames = 600;

std::filesystem::path AssetRoot() {
    const char* other = std::getenv("RIVLO_BENCH_ASSETS");
    return other && *other ? std::filesystem::path(other) : std::filesystem::path(RIVLO_SOURCE_DIR "/assets");
}

std::string InputScriptName() {
    const char* other = std::getenv("RIVLO_BENCH_INPUT");
    return other && *other ? other : "inputs/demo.txt";
}

void BM_WorldRide(benchmark::State& state) {
    engine::WorldSettings settings;
    settings.assetRoot = AssetRoot();
    settings.workerThreads = static_cast<int>(state.range(0));
    settings.settingsFile = "/tmp/rivlo-bench-world-ride-settings.json";
    engine::InputScript script;
    std::string error;
    if (!script.Load(settings.assetRoot / InputScriptName(), error)) {
        state.SkipWithError(("the demo script did not load: " + error).c_str());
        return;
    }
    bool finished = false;
    const int listener = Geoloom::OnFinishedUpdating.AddListener([&] { finished = true; });
    double ride = 0, worst = 0;
    long frames = 0, allocations = 0;
    for (auto _ : state) {
        auto world = std::make_unique<engine::World>(settings);
        world->log().EchoToStderr(true, engine::LogLevel::Error);
        app::PrepareWorld(*world);
        if (!app::LoadStartScene(*world, settings.assetRoot, settings.assetRoot / "scenes/ride.json", true)) {
            state.SkipWithError("ride.json did not load");
            break;
        }
        finished = false;
        for (int i = 0; i < kMaxCompositionFrames && !finished; ++i) world->Tick(kFrame);
        if (!finished) {
            state.SkipWithError("the composition did not finish");
            break;
        }
        // The script's clock starts with the ride, as `rivlo ride` starts it with the scene.
        engine::InputScriptPlayer player(script);
        double seconds = 0;
        const long allocationsBefore = HeapAllocations();
        for (long frame = 0; frame < static_cast<long>(kRideSeconds * kFps); ++frame) {
            const Clock::time_point f0 = Clock::now();
            player.Apply(*world, static_cast<double>(frame) / kFps);
            world->Tick(kFrame);
            const double s = std::chrono::duration<double>(Clock::now() - f0).count();
            seconds += s;
            worst = std::max(worst, s);
            ++frames;
        }
        allocations += HeapAllocations() - allocationsBefore;
        ride += seconds;
        state.SetIterationTime(seconds);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    Geoloom::OnFinishedUpdating.RemoveListener(listener);
    if (frames == 0) return;
    state.counters["realTime"] = static_cast<double>(frames) / kFps / ride;
    state.counters["meanFrameMs"] = ride * 1000 / static_cast<double>(frames);
    state.counters["worstFrameMs"] = worst * 1000;
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_WorldRide)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
