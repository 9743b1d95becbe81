// One composition of a 2 × 2 world of 513² tiles with a test height modifier (height pass,
// placeholder maps, hole-free write-back, pooled textures), against a memcpy of the height bytes
// the composition writes into the tiles. Arguments: worker threads (0 = all).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/scene/world.hpp"
#include "support/terrain_grid.hpp"
#include "support/terrain_test_modifiers.hpp"
#include "terrain/core/geoloom.hpp"

using namespace rivlo;

namespace {

// Times a full recomposition of four terrain tiles and, for comparison, a plain copy of the same
// 2,105,352 bytes (4 * 513 * 513 * 2). ComposeScene builds the world and composes once in its
// constructor, so the timed loop starts warm. After that, an iteration is one call of Compose,
// which invalidates everything and ticks the world.
constexpr int kResolution = 513;
// Must equal the 2 by 2 grid requested in ComposeScene; the byte counts depend on it.
constexpr int kTiles = 4;

struct ComposeScene {
    explicit ComposeScene(int threads) : world(Settings(threads)) {
        engine::SceneObject& root = world.CreateObject("Terrain");
        composer = &root.AddComponent<Geoloom>();
        tiles = test::AddTileGrid(world, root.transform(), 2, 2, {1000, 200, 1000}, kResolution);
        auto& raise = world.CreateObject("raise", &root.transform()).AddComponent<test::TestHeightModifier>();
        // At 1500 by 1200 the box is larger than a 1000 by 1000 tile, so the modifier cannot fit
        // inside a single one.
        raise.box = engine::Bounds::FromMinMax({200, -500, 300}, {1700, 500, 1500});
        // The tiles were added after the composer, so its list is synced before the first
        // composition.
        composer->SyncTerrainList();
        Compose();  // warm the pool and the first-composition sync
    }
    // Static because it runs in the initialiser of world, before the other members exist.
    static engine::WorldSettings Settings(int threads) {
        engine::WorldSettings s;
        s.workerThreads = threads;
        s.settingsFile = "/tmp/rivlo-bench-terrain-compose-settings.json";
        return s;
    }
    void Compose() {
        // Without this the tick would have no invalidated area to recompose, and the loop would
        // time a nearly idle frame.
        composer->Invalidate(std::nullopt, InvalidateType::All);
        world.Tick(1.0f / 60);
    }
    engine::World world;
    Geoloom* composer = nullptr;
    std::vector<engine::TerrainTile*> tiles;
};

void BM_ComposeTwoByTwo513(benchmark::State& state) {
    ComposeScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scene.Compose();
        benchmark::DoNotOptimize(scene.tiles[0]->terrainData->heightmapTexture().DataU16());
    }
    const std::size_t bytes = std::size_t{kTiles} * kResolution * kResolution * sizeof(std::uint16_t);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["tiles"] = kTiles;
}
// Wall-clock time is used because the CPU time of the calling thread would miss work done on
// worker threads.
BENCHMARK(BM_ComposeTwoByTwo513)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyHeightBytes(benchmark::State& state) {
    const std::size_t bytes = std::size_t{kTiles} * kResolution * kResolution * sizeof(std::uint16_t);
    std::vector<std::byte> from(bytes, std::byte{1}), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_MemcpyHeightBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
