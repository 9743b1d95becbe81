// Loading a large scene file: 100,000 top-level objects, every tenth with a component and
// one child, read, attached and awakened the way a scene load does. Loading must stay linear
// in the number of objects (attach, name lookup, component ordering).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/scene/scene_manager.hpp"
#include "engine/scene/world.hpp"

namespace {

std::filesystem::path WriteScene(int objects) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("rivlo-bench-scene-" + std::to_string(objects) + "-" + std::to_string(::getpid()) + ".json");
    std::ofstream out(file);
    out << "{\"scene\": \"big\", \"objects\": [\n";
    for (int i = 0; i < objects; ++i) {
        out << (i ? ",\n" : "") << "{\"name\": \"o" << i << "\", \"position\": [" << i % 100 << ", 0, " << i / 100 << "]";
        if (i % 10 == 0)
            out << ", \"components\": [{\"type\": \"BoxCollider\", \"fields\": {\"size\": [1, 2, 1]}}], "
                   "\"children\": [{\"name\": \"c\"}]";
        out << "}";
    }
    out << "]}\n";
    return file;
}

void LoadScene(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const auto file = WriteScene(objects);
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::World>();
        state.ResumeTiming();
        if (!world->scenes().LoadSceneFileNow(file)) state.SkipWithError("the scene did not load");
        benchmark::DoNotOptimize(world->objectCount());
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove(file);
    state.SetItemsProcessed(state.iterations() * objects);
}

}  // namespace

BENCHMARK(LoadScene)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
