// The spline field of one 256 m tile for a winding 60-knot road (the path's default range,
// 7 m) at sdfRes 512 and 1024 with 256 steps per curve, and of a 12-knot spline area (range
// 128 m) at sdfRes 512. Arguments: sdfRes, worker threads (0 = all).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/scene/world.hpp"
#include "engine/splines/spline_container.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/splines/spline_renderer.hpp"

using namespace engine;
using namespace rivlo;

namespace {

// Knots along a curve with tangents a third of the way to each neighbour (a smooth road).
Spline SmoothSpline(const std::vector<Vector3>& points, bool closed) {
    const int n = static_cast<int>(points.size());
    std::vector<BezierKnot> knots;
    for (int i = 0; i < n; ++i) {
        const Vector3 prev = points[static_cast<std::size_t>(closed ? (i + n - 1) % n : std::max(i - 1, 0))];
        const Vector3 next = points[static_cast<std::size_t>(closed ? (i + 1) % n : std::min(i + 1, n - 1))];
        const Vector3 tangent = (next - prev) * (1.0f / 6.0f);
        BezierKnot k;
        k.position = points[static_cast<std::size_t>(i)];
        k.tangentIn = tangent * -1.0f;
        k.tangentOut = tangent;
        knots.push_back(k);
    }
    return Spline(knots, closed);
}

struct SplineScene {
    explicit SplineScene(int threads) : world(Settings(threads)) {
        auto data = std::make_shared<TerrainData>();
        data->size = {256, 100, 256};
        data->heightmapResolution = 513;
        data->alphamapResolution = 512;
        tile = &world.CreateObject("tile").AddComponent<TerrainTile>(data);
    }
    static WorldSettings Settings(int threads) {
        WorldSettings s;
        s.workerThreads = threads;
        s.settingsFile = "/tmp/rivlo-bench-terrain-splines-settings.json";
        return s;
    }
    World world;
    TerrainTile* tile = nullptr;
};

void BM_RoadField(benchmark::State& state) {
    SplineScene scene(static_cast<int>(state.range(1)));
    // A road snaking across the tile and back: 60 knots about 9 m apart.
    std::vector<Vector3> points;
    for (int i = 0; i < 60; ++i) {
        const float s = static_cast<float>(i) / 59.0f;
        points.push_back({-10 + 276 * s, 5 + 3 * std::sin(9 * s), 128 + 90 * std::sin(6.2832f * 1.5f * s)});
    }
    SplineContainer road({SmoothSpline(points, false)});
    SplineRenderer renderer;
    for (auto _ : state) {
        renderer.Render(scene.world.gpu(), &road, *scene.tile, nullptr, nullptr, nullptr, nullptr,
                        static_cast<int>(state.range(0)), 7, 256);
        benchmark::DoNotOptimize(renderer.splineSDF.get());
    }
    state.counters["knots"] = 60;
}
BENCHMARK(BM_RoadField)->Args({512, 1})->Args({512, 0})->Args({1024, 1})->Args({1024, 0})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AreaField(benchmark::State& state) {
    SplineScene scene(static_cast<int>(state.range(1)));
    std::vector<Vector3> points;
    for (int i = 0; i < 12; ++i) {
        const float a = 6.2832f * static_cast<float>(i) / 12.0f;
        const float r = 70 + 15 * std::sin(3 * a);
        points.push_back({128 + r * std::cos(a), 0, 128 + r * std::sin(a)});
    }
    SplineContainer meadow({SmoothSpline(points, true)});
    SplineRenderer renderer;
    for (auto _ : state) {
        renderer.Render(scene.world.gpu(), &meadow, *scene.tile, nullptr, nullptr, static_cast<int>(state.range(0)),
                        128, SplineRenderer::RenderDesc::Mode::Area, 128);
        benchmark::DoNotOptimize(renderer.splineSDF.get());
    }
}
BENCHMARK(BM_AreaField)->Args({512, 1})->Args({512, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
