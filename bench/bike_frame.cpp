// One 60 Hz frame (World::Tick with a 0.02 s fixed step, so the physics steps are included) for
// 1, 100 and 1000 instances of the shared bike template riding with the throttle held on a
// large height field, and the heap allocations those frames make.
//
// The assets folder is RIVLO_ASSETS when set, else the first assets/ with the bike template
// found above the executable, else ./assets.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "bike/rivlo_bike_controller.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/height_field_collider.hpp"
#include "engine/scene/assets.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/world.hpp"
#include "game_registry.hpp"

// Heap allocations of the whole program, counted by replacing the global allocation functions
// (every form, so that no block is freed by another family). The replacements are kept out of
// line: inlined into a caller, g++ would pair the free with the new it can see and warn.
namespace {
std::atomic<long> heapAllocations{0};
long HeapAllocations() { return heapAllocations.load(std::memory_order_relaxed); }
[[gnu::noinline]] void* CountedAlloc(std::size_t n) {
    heapAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
[[gnu::noinline]] void CountedFree(void* p) { std::free(p); }
}  // namespace

void* operator new(std::size_t n) {
    if (void* p = CountedAlloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = CountedAlloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return CountedAlloc(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return CountedAlloc(n); }
[[gnu::noinline]] void operator delete(void* p) noexcept { CountedFree(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { CountedFree(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { CountedFree(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { CountedFree(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedFree(p); }

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kFixedStep = 0.02f;
constexpr const char* kBikeTemplate = "templates/bike.json";

std::filesystem::path AssetRoot() {
    if (const char* env = std::getenv("RIVLO_ASSETS"); env != nullptr && *env != '\0') return env;
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (dir = dir.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            if (std::filesystem::exists(dir / "assets" / kBikeTemplate, ec)) return dir / "assets";
            if (dir == dir.root_path()) break;
        }
    }
    return std::filesystem::current_path(ec) / "assets";
}

// Ground: one height field whose gentle waves keep the suspension and the ground alignment busy.
constexpr int kRes = 513;
constexpr float kSize = 512;
constexpr float kHeightScale = 10;
constexpr float kSpacing = 14;  // bikes ride in circles of about 9 m; this keeps them apart

float Height01(int x, int z) {
    return 0.1f + 0.01f * std::sin(static_cast<float>(x) * 0.11f) * std::cos(static_cast<float>(z) * 0.13f);
}

struct BikeScene {
    std::unique_ptr<World> world;
    std::vector<rivlo::RivloBikeController*> bikes;
    bool ok = false;
    std::string error;

    explicit BikeScene(int count) {
        WorldSettings settings;
        settings.settingsFile = "/tmp/rivlo-bench-bike-frame-settings.json";
        settings.assetRoot = AssetRoot();
        settings.workerThreads = 1;  // the goal is stated for one core
        world = std::make_unique<World>(settings);
        world->time().SetFixedDeltaTime(kFixedStep);
        rivlo::RegisterGameTypes(world->types());

        SceneObject& ground = world->CreateObject("Ground");
        ground.transform().SetPosition({-kSize / 2, 0, -kSize / 2});
        auto& hf = ground.AddComponent<HeightFieldCollider>();
        std::vector<float> h(static_cast<std::size_t>(kRes) * kRes);
        for (int z = 0; z < kRes; ++z)
            for (int x = 0; x < kRes; ++x) h[static_cast<std::size_t>(z) * kRes + x] = Height01(x, z);
        hf.size = {kSize, kSize};
        hf.heightScale = kHeightScale;
        hf.SetHeights(kRes, h);

        std::shared_ptr<Template> bike = world->assets().LoadTemplate(kBikeTemplate);
        if (!bike) {
            error = "cannot load " + (settings.assetRoot / kBikeTemplate).string() +
                    " (set RIVLO_ASSETS to the assets folder)";
            return;
        }
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
        const float cell = kSize / static_cast<float>(kRes - 1);
        for (int i = 0; i < count; ++i) {
            float x = (static_cast<float>(i % side) - static_cast<float>(side - 1) / 2) * kSpacing;
            float z = (static_cast<float>(i / side) - static_cast<float>(side - 1) / 2) * kSpacing;
            int gx = static_cast<int>(std::lround((x + kSize / 2) / cell));
            int gz = static_cast<int>(std::lround((z + kSize / 2) / cell));
            float y = Height01(gx, gz) * kHeightScale + 0.5f;
            SceneObject& o = world->Instantiate(*bike, Vector3(x, y, z), Quaternion::Identity());
            o.SetName("Bike" + std::to_string(i));
            auto* controller = o.GetComponent<rivlo::RivloBikeController>();
            if (controller == nullptr) {
                error = "the bike template has no RivloBikeController";
                return;
            }
            bikes.push_back(controller);
        }
        // Throttle and right steering held by every bike's input provider: each rides a circle
        // at the speed its turn allows, so it stays on the field however long the bench runs.
        world->input().QueueKey(KeyCode::W, true);
        world->input().QueueKey(KeyCode::D, true);
        // Land, speed up and let the skidmark ring, routines and pools reach their steady size.
        for (int i = 0; i < 600; ++i) world->Tick(kFrame);
        ok = true;
    }
};

void BM_BikeFrame(benchmark::State& state) {
    BikeScene scene(static_cast<int>(state.range(0)));
    if (!scene.ok) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    const long before = HeapAllocations();
    for (auto _ : state) scene.world->Tick(kFrame);
    const long allocations = HeapAllocations() - before;

    double speed = 0;
    int grounded = 0;
    for (rivlo::RivloBikeController* b : scene.bikes) {
        speed += static_cast<double>(b->localBikeVelocity.z);
        grounded += b->bikeIsGrounded ? 1 : 0;
    }
    const double n = static_cast<double>(scene.bikes.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["allocs/frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["allocs"] = static_cast<double>(allocations);
    state.counters["mean vz"] = speed / n;
    state.counters["grounded"] = grounded / n;
}
BENCHMARK(BM_BikeFrame)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
