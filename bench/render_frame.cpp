// Frame time of the riding scene drawn offscreen at 1280x720, at each quality level: the whole
// frame with the picture read back, and the drawing alone. The scene is loaded through the
// build list and ridden for three seconds of the demo input first, so the bike is under way,
// the camera follows it and the tyres leave smoke and skidmarks.
//
// The assets come from $RIVLO_ASSETS, else from the source tree above the executable, else
// from ./assets. Without an EGL device every case is skipped with the reason.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bike/rivlo_bike_controller.hpp"
#include "engine/input/input_script.hpp"
#include "engine/render/gl/builtin_meshes.hpp"
#include "engine/render/gl/frame_image.hpp"
#include "engine/render/gl/scene_renderer.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/world.hpp"
#include "engine/settings/quality_levels.hpp"
#include "engine/ui/ui_screen.hpp"
#include "game_registry.hpp"

namespace {

namespace fs = std::filesystem;
using namespace engine;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kRideFps = 50;
constexpr int kRideFrames = 3 * kRideFps;

fs::path FindAssets() {
    if (const char* env = std::getenv("RIVLO_ASSETS"); env && *env) return env;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            if (fs::exists(dir / "assets" / "build.json", ec)) return dir / "assets";
            if (dir == dir.root_path()) break;
        }
    }
    return "assets";
}

Vector3 ActiveBikePosition(const World& world) {
    const auto* bike = world.FindObjectOfType<rivlo::RivloBikeController>();
    return bike ? bike->sceneObject().transform().position() : Vector3{};
}

// One world and one renderer for every case: loading and riding take longer than the
// measurements, and the cases differ only in the quality level.
struct Ride {
    std::unique_ptr<World> world;
    std::unique_ptr<SceneRenderer> renderer;
    FrameImage image;
    std::string error;     // empty when the ride is ready to draw
    float bikeMoved = 0;   // metres the active bike covered during the ride

    Ride() {
        const fs::path assets = FindAssets();
        WorldSettings settings;
        settings.assetRoot = assets;
        settings.settingsFile = fs::temp_directory_path() / "rivlo-bench-render-settings.json";
        world = std::make_unique<World>(settings);
        world->log().EchoToStderr(true, LogLevel::Warning);
        rivlo::RegisterGameTypes(world->types());
        AddBuiltinMeshes(world->assets());

        // The renderer before the scene, so the UI lays out for the frame size from the start.
        std::string why;
        renderer = SceneRenderer::CreateOffscreen(kWidth, kHeight, why);
        if (!renderer) {
            error = "no offscreen OpenGL ES here: " + why;
            return;
        }
        world->system<UiScreen>().size = {static_cast<float>(kWidth), static_cast<float>(kHeight)};
        std::cerr << "GL renderer: " << renderer->rendererName() << '\n';

        const fs::path script = assets / "inputs" / "demo.txt";
        InputScript input;
        if (!input.Load(script, why)) {
            error = why;
            return;
        }
        if (!world->scenes().LoadBuildList("build.json")) {
            error = (assets / "build.json").string() + ": cannot read the build list";
            return;
        }
        world->scenes().LoadScene("ride");
        InputScriptPlayer player(input);
        Vector3 start;
        for (int frame = 0; frame < kRideFrames; ++frame) {
            player.Apply(*world, static_cast<double>(frame) / kRideFps);
            world->Tick(1.0f / kRideFps);
            if (frame == 0) {
                if (world->scenes().activeSceneName() != "ride") {
                    error = "the scene \"ride\" did not load from " + (assets / "build.json").string();
                    if (!world->log().entries().empty()) error += ": " + world->log().entries().back().text;
                    return;
                }
                start = ActiveBikePosition(*world);
            }
        }
        bikeMoved = (ActiveBikePosition(*world) - start).Length();
    }

    // Switches the quality level and draws once, so the targets it needs exist before timing.
    bool Prepare(benchmark::State& state) {
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return false;
        }
        world->quality().Set(static_cast<int>(state.range(0)));
        std::string why;
        if (!renderer->Render(*world, why) || !renderer->ReadPixels(image, why)) {
            error = why;
            state.SkipWithError(error.c_str());
            return false;
        }
        state.SetLabel(world->quality().currentName());
        return true;
    }

    void Report(benchmark::State& state) const {
        const FrameStats& stats = renderer->lastFrame();
        state.counters["draw calls"] = stats.drawCalls;
        state.counters["triangles"] = stats.triangles;
        state.counters["terrain tris"] = stats.terrainTriangles;
        state.counters["tree tris"] = stats.treeTriangles;
        state.counters["impostor tris"] = stats.impostorTriangles;
        state.counters["grass tris"] = stats.grassTriangles;
        state.counters["shadow tris"] = stats.shadowTriangles;
        state.counters["particles"] = stats.particles;
        state.counters["bike moved m"] = bikeMoved;
    }
};

// CPU seconds used by every thread of the process: the software renderer's threads do most of
// a frame's work, and on a loaded machine their sum says more than the wall clock.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void ReportCpu(benchmark::State& state, double cpuStart) {
    if (state.iterations() > 0)
        state.counters["cpu ms all threads"] = (ProcessCpuSeconds() - cpuStart) * 1000 / static_cast<double>(state.iterations());
}

Ride& SharedRide() {
    static Ride ride;
    return ride;
}

// What a player waits for, and what `rivlo shot` does: draw the frame and read it back.
void BM_RidingFrame(benchmark::State& state) {
    Ride& ride = SharedRide();
    if (!ride.Prepare(state)) return;
    std::string error;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        if (!ride.renderer->Render(*ride.world, error) || !ride.renderer->ReadPixels(ride.image, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(ride.image.rgba.data());
    }
    ReportCpu(state, cpuStart);
    ride.Report(state);
}
BENCHMARK(BM_RidingFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The drawing alone, as a window's frame before the swap: nothing waits for the picture, so
// this is the cost of issuing the frame while the driver works through the ones before it.
void BM_RidingFrameDrawOnly(benchmark::State& state) {
    Ride& ride = SharedRide();
    if (!ride.Prepare(state)) return;
    std::string error;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        if (!ride.renderer->Render(*ride.world, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    // The timer stops with the loop: let the queued frames finish, so the next case starts idle.
    if (!ride.renderer->ReadPixels(ride.image, error)) state.SkipWithError(error.c_str());
    ReportCpu(state, cpuStart);
    ride.Report(state);
}
BENCHMARK(BM_RidingFrameDrawOnly)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
