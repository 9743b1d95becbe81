// What preparing a stamp's material costs: the per-stamp set-up of a filter set with every
// filter on (once per composition), and the per-tile set-up (once per tile the stamp reaches).
// Beside it, for scale, the raw-byte round trip of a 256² paint mask (unpacking a saved mask).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/filter_set.hpp"
#include "terrain/core/keyword_builder.hpp"

namespace {

// Measures how long it takes to fill a stamp's material, split into work done per stamp and work
// done per tile. StampBench builds a world with one stamp, one tile and a filter set, and the two
// filter benchmarks each start from a fresh one. The per-stamp loop repeats the keyword reset,
// PrepareMaterial and Assign; the per-tile loop runs PrepareMaterial beforehand and times
// PrepareTransform alone. The paint mask benchmark stands apart and needs no world.
struct StampBench {
    engine::World world;
    engine::Transform* stamp = nullptr;
    engine::TerrainTile* tile = nullptr;
    std::unique_ptr<engine::Material> material;
    rivlo::FilterSet filters;
    rivlo::KeywordBuilder keywords;

    StampBench() {
        // The shader exists so that CreateMaterial has a name to find, so it must be registered
        // first. No benchmark here draws with it, hence the pass that returns zero.
        world.gpu().Shaders().Register(
            "Hidden/Bench/Stamp",
            {{"p", engine::TexelPass([](auto&, auto, int, int) { return engine::Vector4{}; })}});
        material = world.gpu().CreateMaterial("Hidden/Bench/Stamp");
        stamp = &world.CreateObject("Stamp").transform();
        stamp->SetPosition({300, 0, 200});
        stamp->SetLocalScale({200, 1, 200});
        auto data = std::make_shared<engine::TerrainData>();
        data->size = {1000, 300, 1000};
        data->heightmapResolution = 33;
        tile = &world.CreateObject("Tile").AddComponent<engine::TerrainTile>(data);
        for (auto* f : {&filters.heightFilter, &filters.slopeFilter, &filters.angleFilter,
                        &filters.curvatureFilter, &filters.flowFilter}) {
            f->enabled = true;
            f->noise.noiseType = rivlo::NoiseType::FBM;
        }
        filters.weightNoise.noiseType = rivlo::NoiseType::Simple;
        filters.falloffFilter.filterType = rivlo::FalloffFilter::FilterType::Range;
        filters.falloffFilter.easing.blend = rivlo::BlendShape::Smoothstep;
    }
};

void BM_FilterSetPerStamp(benchmark::State& state) {
    StampBench b;
    for (auto _ : state) {
        // The keyword list lives in StampBench and outlasts the iteration, so it is emptied to
        // give every round the same start.
        b.keywords.Clear();
        b.filters.PrepareMaterial(*b.stamp, *b.material, b.keywords.keywords);
        b.keywords.Assign(*b.material);
        benchmark::DoNotOptimize(b.material.get());
    }
}
BENCHMARK(BM_FilterSetPerStamp);

void BM_FilterSetPerTile(benchmark::State& state) {
    StampBench b;
    b.filters.PrepareMaterial(*b.stamp, *b.material, b.keywords.keywords);
    for (auto _ : state) {
        b.filters.PrepareTransform(*b.stamp, *b.tile, *b.material, b.keywords.keywords, 1);
        benchmark::DoNotOptimize(b.material.get());
    }
}
BENCHMARK(BM_FilterSetPerTile);

void BM_PaintMaskUnpack256(benchmark::State& state) {
    rivlo::PaintMask mask;
    mask.Fill(0.5f);
    const std::string saved = mask.bytes;
    for (auto _ : state) {
        mask.Clear();
        // Copying the saved string is inside the timed loop, so the result covers that copy as
        // well as Unpack.
        mask.bytes = saved;
        mask.Unpack();
        benchmark::DoNotOptimize(mask.texture.get());
    }
    // Counts two bytes per texel: 256 * 256 * 2 = 131,072 bytes an iteration.
    state.SetBytesProcessed(state.iterations() * 256 * 256 * 2);
}
BENCHMARK(BM_PaintMaskUnpack256);

}  // namespace
