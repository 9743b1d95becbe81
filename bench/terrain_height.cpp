// Cost of the height stamps on the GPU stand-in, each beside a memcpy of the bytes it writes:
// one stamp pass over a 513² tile, plain (a bilinear stamp, Max, no noise or curve) and with
// every feature on (remap curve, power and tilt, twist, erosion, a box falloff moved by one
// 4-octave FBM noise); and a whole 2 × 2 composition of 513² tiles with 20 height stamps
// (heights, seams, normals, write-back). Arguments: worker threads (0 = all).
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "support/terrain_grid.hpp"
#include "terrain/core/geoloom.hpp"
#include "terrain/core/height_stamp.hpp"
#include "terrain/core/occlusion_data.hpp"
#include "terrain/core/stamp_data.hpp"
#include "terrain/core/stamp_image.hpp"

using namespace rivlo;

namespace {

constexpr int kResolution = 513;

engine::WorldSettings Settings(int threads) {
    engine::WorldSettings s;
    s.workerThreads = threads;
    s.settingsFile = "/tmp/rivlo-bench-terrain-height-settings.json";
    return s;
}

// Generated 256² shapes: a round hill, a ridge, a crater, a mesa.
std::shared_ptr<engine::Texture2D> Shape(int kind) {
    return GenerateStampImage(256, [kind](float u, float v) {
        const float dx = 2 * u - 1, dz = 2 * v - 1;
        const float r2 = dx * dx + dz * dz;
        const float hill = r2 < 1 ? (1 - r2) * (1 - r2) : 0.0f;
        switch (kind) {
            case 1: return dx * dx < 1 ? (1 - dx * dx) * (1 - dz * dz) : 0.0f;
            case 2: return r2 < 1 ? hill * 4 * r2 : 0.0f;
            case 3: return r2 < 0.36f ? 1.0f : (r2 < 1 ? (1 - r2) / 0.64f : 0.0f);
            default: return hill;
        }
    });
}

HeightStamp& AddStamp(engine::World& world, engine::Transform& parent, engine::Vector3 position, engine::Vector3 scale,
                      int shape) {
    engine::SceneObject& o = world.CreateObject("stamp", &parent);
    o.SetActive(false);
    o.transform().SetPosition(position);
    o.transform().SetLocalScale(scale);
    HeightStamp& s = o.AddComponent<HeightStamp>();
    s.version = 2;
    s.stamp = Shape(shape);
    o.SetActive(true);
    return s;
}

// One tile, one stamp, the pass alone (its material set-up included).
struct StampPass {
    explicit StampPass(int threads, bool full) : world(Settings(threads)) {
        engine::SceneObject& root = world.CreateObject("Terrain");
        tile = test::AddTileGrid(world, root.transform(), 1, 1, {1000, 200, 1000}, kResolution)[0];
        stamp = &AddStamp(world, root.transform(), {500, 0, 500}, {700, 120, 700}, 0);
        if (full) {
            stamp->useHeightRemap = true;
            stamp->remapCurve = engine::Curve({{0, 0, 0, 0}, {1, 1, 2, 2}});
            stamp->power = 1.5f;
            stamp->tiltX = 0.2f;
            stamp->twist = 40;
            stamp->erosion = 0.5f;
            stamp->falloff.filterType = FalloffFilter::FilterType::Box;
            stamp->falloff.noise.noiseType = NoiseType::FBM;
            stamp->falloff.noise.amplitude = 0.1f;
        }
        stamp->Initialize();
        const engine::TextureDesc d = tile->terrainData->heightmapTexture().Desc();
        source = std::make_unique<engine::RenderTexture>(d, "source");
        dest = std::make_unique<engine::RenderTexture>(d, "dest");
        source->Fill({0.1f, 0, 0, 1});
        od = std::make_unique<OcclusionData>(tile, 512);  // the composer binds its mask too
    }
    ~StampPass() { od->Dispose(); }
    engine::World world;
    engine::TerrainTile* tile = nullptr;
    HeightStamp* stamp = nullptr;
    std::unique_ptr<engine::RenderTexture> source, dest;
    std::unique_ptr<OcclusionData> od;
};

void RunPass(benchmark::State& state, bool full) {
    StampPass p(static_cast<int>(state.range(0)), full);
    HeightmapData data(p.tile);
    for (auto _ : state) {
        p.stamp->ApplyHeightStamp(p.source.get(), p.dest.get(), data, *p.od);
        benchmark::DoNotOptimize(p.dest->DataU16());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(p.dest->ByteSize()));
    state.counters["threads"] = p.world.gpu().ThreadCount();
    state.counters["ns/texel"] = benchmark::Counter(static_cast<double>(state.iterations()) * kResolution * kResolution,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlainHeightStampPass513(benchmark::State& state) { RunPass(state, false); }
void BM_FullHeightStampPass513(benchmark::State& state) { RunPass(state, true); }
BENCHMARK(BM_PlainHeightStampPass513)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullHeightStampPass513)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 2 × 2 world of 1 km tiles with 20 stamps of four shapes spread over it.
struct Composition {
    explicit Composition(int threads) : world(Settings(threads)) {
        engine::SceneObject& root = world.CreateObject("Terrain");
        composer = &root.AddComponent<Geoloom>();
        tiles = test::AddTileGrid(world, root.transform(), 2, 2, {1000, 200, 1000}, kResolution);
        for (int k = 0; k < 20; ++k) {
            const float x = 150.0f + static_cast<float>((k * 7) % 20) * 85.0f;
            const float z = 150.0f + static_cast<float>((k * 13) % 20) * 85.0f;
            HeightStamp& s = AddStamp(world, root.transform(), {x, 0, z}, {400, 40, 400}, k % 4);
            s.falloff.filterType = FalloffFilter::FilterType::Range;
            if (k % 5 == 0) s.mode = CombineMode::Add;
        }
        composer->SyncTerrainList();
        Compose();  // warm the pool, load the images
    }
    void Compose() {
        composer->Invalidate(std::nullopt, InvalidateType::All);
        world.Tick(1.0f / 60);
    }
    engine::World world;
    Geoloom* composer = nullptr;
    std::vector<engine::TerrainTile*> tiles;
};

void BM_Compose2x2With20HeightStamps(benchmark::State& state) {
    Composition c(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        c.Compose();
        benchmark::DoNotOptimize(c.tiles[0]->terrainData->heightmapTexture().DataU16());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 4 * kResolution * kResolution * 2);
    state.counters["threads"] = c.world.gpu().ThreadCount();
}
BENCHMARK(BM_Compose2x2With20HeightStamps)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: copying the bytes written (one 513² R16 tile; four of them).
void BM_Memcpy(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<std::byte> a(n, std::byte{1}), b(n);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), n);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
}
BENCHMARK(BM_Memcpy)->Arg(kResolution * kResolution * 2)->Arg(4 * kResolution * kResolution * 2)->Unit(benchmark::kMicrosecond);

}  // namespace
