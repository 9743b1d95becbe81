// The scatter workloads on a 2 × 2 world of 256 m tiles (height maps 513, alpha, detail and
// mask maps 512):
//   DetailFilter          one 512² density draw of a detail stamp with every filter of its
//                         set on (height, slope, aspect, curvature, flow, a 4-octave FBM weight
//                         noise, the texture filter, a box falloff), the clear map and the
//                         detail occlusion bound; texels per second;
//   ApplyObjects          the frame that places 1,501 objects (props of two objects with a box
//                         collider on the root);
//   ComposeScatter        a whole composition (2 detail stamps, 1 object stamp of 2,000 a
//                         tile, 1 clear stamp; with the second argument 1 also 3 tree stamps
//                         at density 4, one keeping 4 m from the others' trees, one raising
//                         the ground) in the composing frame, then the frames to the finish
//                         (the slowest of them, in wall and main-thread CPU time) and 10
//                         frames after it.
// First argument: worker threads (0 = all).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>

#include "engine/gpu/gpu_device.hpp"
#include "engine/gpu/texture_2d.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "support/terrain_grid.hpp"
#include "terrain/core/clear_stamp.hpp"
#include "terrain/core/detail_stamp.hpp"
#include "terrain/core/geoloom.hpp"
#include "terrain/core/object_stamp.hpp"
#include "terrain/core/spawn_processor.hpp"
#include "terrain/trees/poisson_disc.hpp"
#include "terrain/trees/tree_stamp.hpp"
#include "tree_workload.hpp"

using namespace rivlo;

namespace {

struct ScatterScene {
    explicit ScatterScene(int threads) : world(Settings(threads)) {
        world.log().EchoToStderr(false);
        root = &world.CreateObject("Terrain");
        composer = &root->AddComponent<Geoloom>();
        tiles = test::AddTileGrid(world, root->transform(), 2, 2, {256, 100, 256}, 513);
        for (engine::TerrainTile* t : tiles) t->terrainData->SetDetailResolution(512);
        composer->SyncTerrainList();
        world.gpu().SetReadbackLatency(2);
    }
    static engine::WorldSettings Settings(int threads) {
        engine::WorldSettings s;
        s.workerThreads = threads;
        s.settingsFile = "/tmp/rivlo-bench-scatter-settings.json";
        return s;
    }
    template <class S>
    S& Add(const std::string& name) {
        return world.CreateObject(name, &root->transform()).AddComponent<S>();
    }
    DetailStamp& Grass(const std::string& name, bool allFilters) {
        DetailStamp& d = Add<DetailStamp>(name);
        d.prototype.prototype = std::make_shared<engine::Template>(world, name);
        d.prototype.density = 64;
        if (allFilters) {
            FilterSet& f = d.filterSet;
            for (FilterSet::Filter* band : {&f.heightFilter, &f.slopeFilter, &f.angleFilter, &f.curvatureFilter, &f.flowFilter})
                band->enabled = true;
            f.weightNoise.noiseType = NoiseType::FBM;
            f.textureFilterEnabled = true;
            f.falloffFilter.filterType = FalloffFilter::FilterType::Box;
            d.transform().SetPosition({256, 0, 256});
            d.transform().SetLocalScale({600, 1, 600});
        }
        return d;
    }
    ObjectStamp& Rocks(int perTile) {
        ObjectStamp& s = Add<ObjectStamp>("Rocks");
        auto prop = std::make_shared<engine::Template>(world, "Rock");
        prop->root().AddComponent<engine::BoxCollider>();
        prop->CreateObject("Mesh");
        s.prototypes.push_back(prop);
        s.poissonDisk = std::shared_ptr<engine::Texture2D>(world.gpu().CreateTexture2D({16, 16, engine::TextureFormat::RGBA8}).release());
        s.poissonDisk->Fill({0.5f, 0.5f, 0, 1});
        s.density = std::sqrt(static_cast<float>(perTile) / (512.0f * 0.256f * 0.256f));
        return s;
    }
    void Trees() {
        auto disc = std::shared_ptr<engine::Texture2D>(GeneratePoissonDisc(64, 7));
        for (int k = 0; k < 3; ++k) {
            rivlo::bench::ConfigureWorkloadTreeStamp(Add<TreeStamp>("Trees " + std::to_string(k)), k, disc);
        }
    }
    void Compose() { composer->Invalidate(std::nullopt, InvalidateType::All); }
    void Tick() { world.Tick(1.0f / 60); }

    engine::World world;
    engine::SceneObject* root = nullptr;
    Geoloom* composer = nullptr;
    std::vector<engine::TerrainTile*> tiles;
};

// CPU time of the calling thread: on a shared machine it shows a frame's own work where the
// wall time also holds the waits for a core (it leaves out waits for the workers as well).
double MainThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

void BM_DetailFilter(benchmark::State& state) {
    ScatterScene scene(static_cast<int>(state.range(0)));
    DetailStamp& grass = scene.Grass("Grass", true);
    scene.Add<ClearStamp>("Clear");
    scene.Compose();
    scene.Tick();  // leaves the material set up for the last tile
    engine::GpuDevice& gpu = scene.world.gpu();
    auto mask = gpu.CreateRenderTexture({512, 512, engine::TextureFormat::RGBA8});
    auto clear = gpu.CreateRenderTexture({512, 512, engine::TextureFormat::RG8});
    grass.material->SetTexture("_PlacementMask", mask.get());
    grass.material->SetTexture("_ClearMask", clear.get());
    auto rt = gpu.CreateRenderTexture({512, 512, engine::TextureFormat::R8});
    for (auto _ : state) {
        gpu.Draw(*rt, *grass.material);
        benchmark::DoNotOptimize(rt->DataU8());
    }
    state.SetItemsProcessed(state.iterations() * 512 * 512);
}
BENCHMARK(BM_DetailFilter)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ApplyObjects(benchmark::State& state) {
    ScatterScene scene(static_cast<int>(state.range(0)));
    scene.Rocks(1501);
    for (auto _ : state) {
        state.PauseTiming();
        scene.Compose();
        for (int i = 0; i < 3; ++i) scene.Tick();  // the composition and the readback latency
        state.ResumeTiming();
        scene.Tick();  // places 1,501
        state.PauseTiming();
        for (int i = 0; i < 4; ++i) scene.Tick();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ApplyObjects)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ComposeScatter(benchmark::State& state) {
    ScatterScene scene(static_cast<int>(state.range(0)));
    if (state.range(1)) scene.Trees();
    scene.Grass("Grass", true);
    scene.Grass("Flowers", false);
    scene.Rocks(2000);
    ClearStamp& clear = scene.Add<ClearStamp>("Clear");
    clear.clearObjects = true;
    clear.filterSet.falloffFilter.filterType = FalloffFilter::FilterType::Box;
    clear.transform().SetPosition({256, 0, 256});
    clear.transform().SetLocalScale({60, 1, 60});
    double later = 0, laterCpu = 0, after = 0;
    int frames = 0;
    for (auto _ : state) {
        scene.Compose();
        scene.Tick();
        state.PauseTiming();
        const bool wasBusy = SpawnProcessor::IsModifyingTerrain;
        int n = 0;
        while (SpawnProcessor::IsModifyingTerrain && n < 40) {
            const auto t0 = std::chrono::steady_clock::now();
            const double c0 = MainThreadCpuMs();
            scene.Tick();
            later = std::max(later, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            laterCpu = std::max(laterCpu, MainThreadCpuMs() - c0);
            ++n;
        }
        frames = wasBusy ? n : 0;
        // The steady frames after the finish, with every object in place.
        for (int i = 0; i < 10; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            scene.Tick();
            after = std::max(after, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        state.ResumeTiming();
    }
    state.counters["framesToFinish"] = frames;
    state.counters["worstLaterFrameMs"] = later;
    state.counters["worstLaterFrameCpuMs"] = laterCpu;
    state.counters["afterFinishFrameMs"] = after;
}
BENCHMARK(BM_ComposeScatter)->Args({2, 0})->Args({0, 0})->Args({2, 1})->Args({0, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
