// Opening the menu: its scene file read and its objects made, then the frames that compose the
// showroom's terrain set until the composer reports it finished. The menu must open fast, so the
// set is one small tile. Counters: the load itself, the frame that runs the composition, the
// whole time from the load to OnFinishedUpdating, and the frames it took; the first opening in
// a world, its assets not yet cached, is reported on its own. Argument: worker threads (0 = all).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "engine/render/gl/builtin_meshes.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/world.hpp"
#include "game_registry.hpp"
#include "terrain/core/geoloom.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMaxFrames = 120;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void OpenMenu(benchmark::State& state) {
    engine::WorldSettings s;
    s.assetRoot = RIVLO_SOURCE_DIR "/assets";
    s.workerThreads = static_cast<int>(state.range(0));
    s.settingsFile = std::string(P_tmpdir) + "/rivlo-bench-menu-settings.json";
    engine::World world(s);
    rivlo::RegisterGameTypes(world.types());
    engine::AddBuiltinMeshes(world.assets());
    bool finished = false;
    const int listener = rivlo::Geoloom::OnFinishedUpdating.AddListener([&] { finished = true; });
    const std::string scene = RIVLO_SOURCE_DIR "/assets/scenes/menu.json";
    double load = 0, longestFrame = 0, total = 0, frames = 0, first = -1;
    for (auto _ : state) {
        finished = false;
        const Clock::time_point start = Clock::now();
        if (!world.scenes().LoadSceneFileNow(scene)) state.SkipWithError("the menu did not load");
        const Clock::time_point loaded = Clock::now();
        int f = 0;
        double longest = 0;
        for (; f < kMaxFrames && !finished; ++f) {
            const Clock::time_point before = Clock::now();
            world.Tick(1.0f / 60);
            longest = std::max(longest, Ms(Clock::now() - before));
        }
        if (!finished) state.SkipWithError("the composition did not finish");
        const Clock::time_point end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        load += Ms(loaded - start);
        longestFrame += longest;
        total += Ms(end - start);
        if (first < 0) first = Ms(end - start);
        frames += f;
        world.log().Clear();
    }
    rivlo::Geoloom::OnFinishedUpdating.RemoveListener(listener);
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = load / n;
    state.counters["compose_frame_ms"] = longestFrame / n;
    state.counters["to_finished_ms"] = total / n;
    state.counters["frames"] = frames / n;
    state.counters["first_open_ms"] = first;
}

}  // namespace

BENCHMARK(OpenMenu)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseManualTime();
