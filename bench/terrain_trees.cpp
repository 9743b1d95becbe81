// Cost of tree scattering on the GPU stand-in: the vegetation filter over a tile's candidates
// with every filter on and one 4-octave FBM weight noise (candidates per second), one distance
// field of a spawner (nine-combine, distance transform, merge) for masks of 512 and 1024, and
// the frame that composes a 2 × 2 world with three tree stamps. Arguments: worker threads
// (0 = all), and the mask size for the field.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "support/terrain_grid.hpp"
#include "terrain/core/data_cache.hpp"
#include "terrain/core/geoloom.hpp"
#include "terrain/core/spawn_processor.hpp"
#include "terrain/core/tree_job_holder.hpp"
#include "terrain/trees/poisson_disc.hpp"
#include "terrain/trees/tree_stamp.hpp"
#include "tree_workload.hpp"

using namespace engine;
using namespace rivlo;

namespace {

WorldSettings Settings(int threads) {
    WorldSettings s;
    s.workerThreads = threads;
    s.settingsFile = "/tmp/rivlo-bench-terrain-trees-settings.json";
    return s;
}

RenderTexture* Filled(GpuDevice& gpu, TextureDesc d, Vector4 v) {
    RenderTexture* t = gpu.GetTemporary(d);
    gpu.Clear(*t, Color{v.x, v.y, v.z, v.w});
    return t;
}

// One 1 km tile with its composed maps made by hand, and a stamp with every filter on.
struct FilterBench {
    World world;
    SceneObject* root;
    TerrainTile* tile;
    TreeStamp* stamp;
    std::unique_ptr<OcclusionData> od;
    std::unique_ptr<TreeData> record;
    DataCache cache;

    explicit FilterBench(int threads) : world(Settings(threads)) {
        world.log().EchoToStderr(false);
        root = &world.CreateObject("Terrain");
        tile = rivlo::test::AddTileGrid(world, root->transform(), 1, 1, {1000, 200, 1000}, 513)[0];
        stamp = &world.CreateObject("Trees", &root->transform()).AddComponent<TreeStamp>();
        stamp->density = 16;  // 131,072 candidates on 1 km
        stamp->poissonDisk = std::shared_ptr<Texture2D>(GeneratePoissonDisc(64, 7));
        stamp->prototypes.resize(1);
        stamp->randomizations.resize(1);
        FilterSet& f = stamp->filterSet;
        f.heightFilter.enabled = f.slopeFilter.enabled = f.angleFilter.enabled = true;
        f.curvatureFilter.enabled = f.flowFilter.enabled = true;
        f.heightFilter.range = {-10, 500};
        f.textureFilterEnabled = true;
        f.weightNoise.noiseType = NoiseType::FBM;
        f.falloffFilter.filterType = FalloffFilter::FilterType::Box;
        stamp->transform().SetLocalScale({2000, 1, 2000});
        stamp->transform().SetPosition({500, 0, 500});
        GpuDevice& gpu = world.gpu();
        od = std::make_unique<OcclusionData>(tile, 512);
        cache.indexMaps[tile] = Filled(gpu, {512, 512, TextureFormat::RGBA8}, {0, 0, 0, 0});
        cache.weightMaps[tile] = Filled(gpu, {512, 512, TextureFormat::RGBA8}, {0, 0, 0, 0});
        record = std::make_unique<TreeData>(tile, Filled(gpu, {513, 513, TextureFormat::R16}, {0.1f, 0, 0, 0}),
                                            Filled(gpu, {513, 513, TextureFormat::RGBA8}, {0.5f, 1, 0.5f, 1}),
                                            Filled(gpu, {512, 512, TextureFormat::R8}, {0.5f, 0, 0, 0}),
                                            Filled(gpu, {512, 512, TextureFormat::R8}, {0.7f, 0, 0, 0}), nullptr, &cache);
        stamp->Initialize();
    }
};

void BM_VegetationFilter(benchmark::State& state) {
    FilterBench b(static_cast<int>(state.range(0)));
    TreeJobs jobs;
    const int candidates = TreeStamp::InstanceCount(b.stamp->density, 1.0f);
    for (auto _ : state) {
        b.stamp->ApplyTreeStamp(*b.record, jobs, *b.od);
        b.stamp->posWeightRTs.Clear();
        b.stamp->randomsRTs.Clear();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * candidates);
    state.counters["candidates"] = candidates;
    state.counters["threads"] = b.world.gpu().ThreadCount();
}
BENCHMARK(BM_VegetationFilter)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// 3 × 3 tiles whose current tree masks hold scattered trees: the centre tile's field.
void BM_RenderTreeSDF(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0)), mask = static_cast<int>(state.range(1));
    World world(Settings(threads));
    world.log().EchoToStderr(false);
    SceneObject& root = world.CreateObject("Terrain");
    const auto tiles = rivlo::test::AddTileGrid(world, root.transform(), 3, 3, {512, 100, 512}, mask + 1);
    std::vector<std::unique_ptr<OcclusionData>> store;
    TileDictionary<OcclusionData*> ods;
    for (TerrainTile* t : tiles) {
        store.push_back(std::make_unique<OcclusionData>(t, mask));
        OcclusionData& od = *store.back();
        od.currentTreeMask = world.gpu().GetTemporary({mask, mask, TextureFormat::R8});
        world.gpu().Clear(*od.currentTreeMask, {0, 0, 0, 0});
        for (int i = 0; i < 400; ++i) od.currentTreeMask->StoreChannel((i * 37) % mask, (i * 91) % mask, 0, 1);
        ods[t] = &od;
    }
    OcclusionData& centre = *store[4];
    for (auto _ : state) centre.RenderTreeSDF(tiles[4], ods, true);
    state.counters["fieldTexels"] = centre.currentTreeSDF ? centre.currentTreeSDF->Width() * centre.currentTreeSDF->Height() : 0;
    state.counters["threads"] = world.gpu().ThreadCount();
}
BENCHMARK(BM_RenderTreeSDF)->Args({1, 512})->Args({0, 512})->Args({1, 1024})->Args({0, 1024})->Unit(benchmark::kMillisecond)->UseRealTime();

// The frame running the composition of 2 × 2 tiles of 256 m (height maps 513) with three tree
// stamps at density 4: one plain, one keeping 4 m from the others' trees, one raising the ground.
void BM_ComposeTrees(benchmark::State& state) {
    World world(Settings(static_cast<int>(state.range(0))));
    world.log().EchoToStderr(false);
    SceneObject& root = world.CreateObject("Terrain");
    Geoloom& composer = root.AddComponent<Geoloom>();
    rivlo::test::AddTileGrid(world, root.transform(), 2, 2, {256, 100, 256}, 513);
    composer.SyncTerrainList();
    auto disc = std::shared_ptr<Texture2D>(GeneratePoissonDisc(64, 7));
    for (int k = 0; k < 3; ++k) {
        bench::ConfigureWorkloadTreeStamp(
            world.CreateObject("Trees " + std::to_string(k), &root.transform()).AddComponent<TreeStamp>(), k, disc);
    }
    world.Tick(0.02f);
    for (auto _ : state) {
        composer.Modify(false, false, false);
        state.PauseTiming();
        for (int i = 0; i < 4; ++i) world.Tick(0.02f);
        state.ResumeTiming();
    }
    state.counters["candidates"] = 3 * 4 * TreeStamp::InstanceCount(4, 0.256f);
    state.counters["texels"] = 4 * 513 * 513;
    state.counters["fields"] = 2 * 4;
    state.counters["threads"] = world.gpu().ThreadCount();
}
BENCHMARK(BM_ComposeTrees)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
