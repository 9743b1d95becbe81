// The skidmark ring at its full 2048 sections: the cost of one AddSkidMark, and of one frame in
// which both wheels lay a mark and the mesh is uploaded, with the heap allocations after the
// first frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

#include "bike/skidmark_controller.hpp"
#include "engine/scene/world.hpp"
#include "game_registry.hpp"
#include "support/allocation_counter.hpp"

namespace {

using engine::Vector3;
using rivlo::SkidmarkController;

constexpr float kFrame = 1.0f / 60.0f;
const Vector3 kUp{0, 1, 0};

// Two trails (front and rear wheel) on flat ground, 0.3 m between sections: every mark is
// stored and joined to the one before.
struct Trails {
    SkidmarkController* marks = nullptr;
    int front = -1, rear = -1;
    int step = 0;

    void Lay() {
        // Back to the start after 10 km: a new pair of trails, as after a jump.
        if (step == 33333) {
            step = 0;
            front = rear = -1;
        }
        const float z = 0.3f * static_cast<float>(step++);
        front = marks->AddSkidMark({-0.1f, 0, z}, kUp, 0.8f, front);
        rear = marks->AddSkidMark({0.1f, 0, z - 1.5f}, kUp, 0.8f, rear);
    }
};

struct SkidmarkScene {
    std::unique_ptr<engine::World> world;
    Trails trails;

    SkidmarkScene() {
        engine::WorldSettings settings;
        settings.settingsFile = "/tmp/rivlo-bench-skidmarks-settings.json";
        settings.workerThreads = 1;
        world = std::make_unique<engine::World>(settings);
        rivlo::RegisterGameTypes(world->types());
        engine::SceneObject& o = world->CreateObject("Skidmarks");
        trails.marks = &o.AddComponent<SkidmarkController>();
        world->Tick(kFrame);
        // Fill the ring (and wrap it once) so that every slot holds a quad.
        for (int i = 0; i < SkidmarkController::MaxSkidMarks; ++i) trails.Lay();
        world->Tick(kFrame);
    }
};

void BM_AddSkidMark(benchmark::State& state) {
    SkidmarkScene scene;
    const long before = HeapAllocations();
    for (auto _ : state) scene.trails.Lay();
    const long allocations = HeapAllocations() - before;
    scene.world->Tick(kFrame);
    // Two marks per iteration.
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["allocs"] = static_cast<double>(allocations);
    state.counters["ns/mark"] = benchmark::Counter(static_cast<double>(state.iterations() * 2),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AddSkidMark);

// One frame of a world holding only the skidmark object: both wheels lay a mark and the whole
// ring is uploaded to the mesh after the frame step.
void BM_SkidmarkFrameUpload(benchmark::State& state) {
    SkidmarkScene scene;
    const int uploadsBefore = scene.trails.marks->uploadCount();
    const long before = HeapAllocations();
    for (auto _ : state) {
        scene.trails.Lay();
        scene.world->Tick(kFrame);
    }
    const long allocations = HeapAllocations() - before;
    state.counters["allocs"] = static_cast<double>(allocations);
    state.counters["uploads/frame"] =
        static_cast<double>(scene.trails.marks->uploadCount() - uploadsBefore) /
        static_cast<double>(state.iterations());
}
BENCHMARK(BM_SkidmarkFrameUpload)->Unit(benchmark::kMicrosecond);

// The same frame with nothing laid: what the upload adds is the difference.
void BM_SkidmarkFrameNoMarks(benchmark::State& state) {
    SkidmarkScene scene;
    const long before = HeapAllocations();
    for (auto _ : state) scene.world->Tick(kFrame);
    state.counters["allocs"] = static_cast<double>(HeapAllocations() - before);
}
BENCHMARK(BM_SkidmarkFrameNoMarks)->Unit(benchmark::kMicrosecond);

}  // namespace
