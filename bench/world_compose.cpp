// The riding world's composition at load: assets/scenes/ride.json read the way the game reads
// it (the build list, the game's component types), then ticked at 60 Hz:
//   composeFrameMs     the frame in which the composer composes every tile;
//   finishMs           from the start of that frame to the end of the frame that raises
//                      OnFinishedUpdating (the time the benchmark reports);
//   completionFrames   frames after the composing one up to and with that frame;
//   worstCompletionMs  the slowest of them;
//   afterFrameMs       the slowest of the 30 frames after the finish (nothing is ridden);
//   loadMs             reading and waking the scene, before the first frame;
//   peakMB             the process's peak resident memory over load and composition, less what
//                      it held before the load (the first run of a process shows it: later
//                      ones reuse what the allocator kept, so run one argument at a time).
// Argument: worker threads (0 = all). RIVLO_BENCH_ASSETS names another asset root holding
// scenes/ride.json (a world in the making).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/scene/world.hpp"
#include "terrain/core/geoloom.hpp"
#include "world_setup.hpp"

using namespace rivlo;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Resident memory in kB from /proc/self/status ("VmRSS" now, "VmHWM" the peak).
double StatusKb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1));
    return 0;
}

// Starts a new peak from the memory resident now (Linux: "5" resets VmHWM).
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::filesystem::path AssetRoot() {
    const char* other = std::getenv("RIVLO_BENCH_ASSETS");
    return other && *other ? std::filesystem::path(other) : std::filesystem::path(RIVLO_SOURCE_DIR "/assets");
}

engine::WorldSettings Settings(int threads) {
    engine::WorldSettings s;
    s.assetRoot = AssetRoot();
    s.workerThreads = threads;
    s.settingsFile = "/tmp/rivlo-bench-world-compose-settings.json";
    return s;
}

void BM_WorldCompose(benchmark::State& state) {
    constexpr float kFrame = 1.0f / 60;
    constexpr int kMaxFrames = 600;
    bool finished = false;
    const int listener = Geoloom::OnFinishedUpdating.AddListener([&] { finished = true; });
    double composeFrame = 0, finish = 0, worstCompletion = 0, after = 0, load = 0, peak = 0;
    int completionFrames = 0;
    for (auto _ : state) {
        auto world = std::make_unique<engine::World>(Settings(static_cast<int>(state.range(0))));
        world->log().EchoToStderr(true, engine::LogLevel::Error);
        app::PrepareWorld(*world);
        const double before = StatusKb("VmRSS");
        ResetPeak();
        const Clock::time_point t0 = Clock::now();
        if (!app::LoadStartScene(*world, world->config().assetRoot, world->config().assetRoot / "scenes/ride.json", true)) {
            state.SkipWithError("ride.json did not load");
            break;
        }
        Geoloom* composer = Geoloom::instance(*world);
        if (!composer) {
            state.SkipWithError("ride.json has no composer");
            break;
        }
        const Clock::time_point t1 = Clock::now();
        finished = false;
        // Frames before the composing one (a scene may wait a frame before it invalidates).
        int frames = 0;
        Clock::time_point start = t1;
        while (!composer->IsModifyingTerrain() && !finished && frames < kMaxFrames) {
            start = Clock::now();
            world->Tick(kFrame);
            ++frames;
        }
        const Clock::time_point composed = Clock::now();
        int n = 0;
        double worst = 0;
        while (!finished && n < kMaxFrames) {
            const Clock::time_point f0 = Clock::now();
            world->Tick(kFrame);
            worst = std::max(worst, Ms(f0, Clock::now()));
            ++n;
        }
        const Clock::time_point done = Clock::now();
        if (!finished) {
            state.SkipWithError("the composition did not finish");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(done - start).count());
        // The first run shows the peak: later runs reuse what the allocator kept.
        peak = std::max(peak, (StatusKb("VmHWM") - before) / 1024);
        double slowestAfter = 0;
        for (int i = 0; i < 30; ++i) {
            const Clock::time_point f0 = Clock::now();
            world->Tick(kFrame);
            slowestAfter = std::max(slowestAfter, Ms(f0, Clock::now()));
        }
        load = Ms(t0, t1);
        composeFrame = Ms(start, composed);
        finish = Ms(start, done);
        completionFrames = n;
        worstCompletion = worst;
        after = slowestAfter;
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    Geoloom::OnFinishedUpdating.RemoveListener(listener);
    state.counters["loadMs"] = load;
    state.counters["composeFrameMs"] = composeFrame;
    state.counters["finishMs"] = finish;
    state.counters["completionFrames"] = completionFrames;
    state.counters["worstCompletionMs"] = worstCompletion;
    state.counters["afterFrameMs"] = after;
    state.counters["peakMB"] = peak;
}
BENCHMARK(BM_WorldCompose)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
