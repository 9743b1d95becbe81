// One 60 Hz frame (World::Tick with a 0.02 s fixed step, so the physics steps are included) for
// 1, 100 and 1000 instances of the shared bike template riding with the throttle held on a
// large height field, straight ahead or in circles, and the heap allocations those frames make.
// The second argument is the world's worker-thread count (per-bike work runs on its jobs).
//
// The assets folder is RIVLO_ASSETS when set, else the first assets/ with the bike template
// found above the executable, else ./assets.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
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
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/assets.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/world.hpp"
#include "game_registry.hpp"
#include "support/allocation_counter.hpp"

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

// Ground: one 512 m height field on a 1 m grid whose gentle waves keep the suspension and the
// ground alignment busy. The waves repeat every 32 m along z, so a bike moved back by a whole
// number of periods lands on the same ground.
constexpr int kRes = 513;
constexpr float kSize = 512;
constexpr float kHeightScale = 10;
constexpr float kWavePeriodZ = 32;
constexpr float kPi = 3.14159265f;

float GroundHeight(float x, float z) {
    return kHeightScale *
           (0.1f + 0.01f * std::sin(x * 0.11f) * std::cos(2 * kPi * z / kWavePeriodZ));
}

// Straight riding: lanes 14 m apart, 6 m between bikes in a lane; a bike that passes kWrapAt
// goes back by kWrapBy (12 wave periods, longer than a lane's column of bikes).
constexpr float kLaneSpacing = 14;
constexpr float kStraightSpacing = 6;
constexpr float kWrapAt = 220;
constexpr float kWrapBy = 12 * kWavePeriodZ;
// Turning: bikes ride circles of about 9 m, so they sit 14 m apart both ways.
constexpr float kTurningSpacing = 14;

enum class Riding { Straight, Turning };
// The whole bike template, or the bike alone: its rider (IK, animation targets) switched off.
enum class Rider { Riding, Off };
constexpr const char* kRiderPath = "Rotator/Wheelie/Lean/Rider";

struct BikeScene {
    std::unique_ptr<World> world;
    std::vector<rivlo::RivloBikeController*> bikes;
    std::vector<Rigidbody*> bodies;
    long gearChanges = 0;  // OnGearChange of every bike: each shift starts the 0.3 s drive pause
    // FNV-1a of every bike's world poses after the warm-up: the same for any thread count, and
    // unchanged by work on speed that keeps the arithmetic.
    std::uint64_t warmPoseHash = 0;
    bool ok = false;
    std::string error;

    BikeScene(int count, int threads, Riding riding, Rider rider) {
        WorldSettings settings;
        settings.settingsFile = "/tmp/rivlo-bench-bike-frame-settings.json";
        settings.assetRoot = AssetRoot();
        settings.workerThreads = threads;
        world = std::make_unique<World>(settings);
        world->time().SetFixedDeltaTime(kFixedStep);
        rivlo::RegisterGameTypes(world->types());

        SceneObject& ground = world->CreateObject("Ground");
        ground.transform().SetPosition({-kSize / 2, 0, -kSize / 2});
        auto& hf = ground.AddComponent<HeightFieldCollider>();
        const float cell = kSize / static_cast<float>(kRes - 1);
        std::vector<float> h(static_cast<std::size_t>(kRes) * kRes);
        for (int z = 0; z < kRes; ++z)
            for (int x = 0; x < kRes; ++x)
                h[static_cast<std::size_t>(z) * kRes + x] =
                    GroundHeight(static_cast<float>(x) * cell - kSize / 2,
                                 static_cast<float>(z) * cell - kSize / 2) /
                    kHeightScale;
        hf.size = {kSize, kSize};
        hf.heightScale = kHeightScale;
        hf.SetHeights(kRes, h);

        std::shared_ptr<Template> bike = world->assets().LoadTemplate(kBikeTemplate);
        if (!bike) {
            error = "cannot load " + (settings.assetRoot / kBikeTemplate).string() +
                    " (set RIVLO_ASSETS to the assets folder)";
            return;
        }
        const int lanes = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
        const float along = riding == Riding::Straight ? kStraightSpacing : kTurningSpacing;
        for (int i = 0; i < count; ++i) {
            const float x = (static_cast<float>(i % lanes) - static_cast<float>(lanes - 1) / 2) * kLaneSpacing;
            const float z = riding == Riding::Straight
                                ? -232 + static_cast<float>(i / lanes) * along
                                : (static_cast<float>(i / lanes) - static_cast<float>(lanes - 1) / 2) * along;
            SceneObject& o = world->Instantiate(*bike, Vector3(x, GroundHeight(x, z) + 0.5f, z),
                                                Quaternion::Identity());
            o.SetName("Bike" + std::to_string(i));
            if (rider == Rider::Off) {
                Transform* r = o.transform().Find(kRiderPath);
                if (r == nullptr) {
                    error = std::string("the bike template has no ") + kRiderPath;
                    return;
                }
                r->sceneObject().SetActive(false);
            }
            auto* controller = o.GetComponent<rivlo::RivloBikeController>();
            auto* body = o.GetComponent<Rigidbody>();
            if (controller == nullptr || body == nullptr) {
                error = "the bike template has no RivloBikeController or Rigidbody";
                return;
            }
            controller->bikeEvents.OnGearChange.AddListener([this] { ++gearChanges; });
            bikes.push_back(controller);
            bodies.push_back(body);
        }
        // Every bike's input provider reads the same keys: the throttle held, and for the
        // turning case the right steering too, so each bike rides a circle at the speed its turn
        // allows (and lays skidmarks while it does).
        world->input().QueueKey(KeyCode::W, true);
        if (riding == Riding::Turning) world->input().QueueKey(KeyCode::D, true);
        // Land, speed up and let the skidmark rings, routines and pools reach their steady size.
        for (int i = 0; i < 1200; ++i) {
            world->Tick(kFrame);
            if (i % 60 == 59) Wrap();
        }
        warmPoseHash = PoseHash();
        ok = true;
    }

    std::uint64_t PoseHash() const {
        std::uint64_t h = 0xcbf29ce484222325ull;
        auto add = [&h](const void* bytes, std::size_t size) {
            for (std::size_t i = 0; i < size; ++i) h = (h ^ static_cast<const unsigned char*>(bytes)[i]) * 0x100000001b3ull;
        };
        std::vector<const Transform*> stack;
        for (const Rigidbody* b : bodies) {
            stack.push_back(&b->transform());
            while (!stack.empty()) {
                const Transform* t = stack.back();
                stack.pop_back();
                const Vector3 p = t->position();
                const Quaternion q = t->rotation();
                add(&p, sizeof p);
                add(&q, sizeof q);
                for (const Transform* c : t->children()) stack.push_back(c);
            }
        }
        return h;
    }

    // Moves the bikes that rode past the far end back onto the same waves.
    void Wrap() {
        for (Rigidbody* b : bodies) {
            Vector3 p = b->position();
            if (p.z > kWrapAt) b->MovePosition({p.x, p.y, p.z - kWrapBy});
        }
    }
};

void Run(benchmark::State& state, Riding riding, Rider rider = Rider::Riding) {
    BikeScene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), riding, rider);
    if (!scene.ok) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    long allocations = 0;
    long frames = 0;
    const long shiftsBefore = scene.gearChanges;
    long mark = HeapAllocations();
    const std::uint64_t parallelBefore = scene.world->parallelStepRuns();
    for (auto _ : state) {
        scene.world->Tick(kFrame);
        if (++frames % 60 == 0) {
            // Outside the timing and the count: a second of riding at most between wraps.
            allocations += HeapAllocations() - mark;
            state.PauseTiming();
            scene.Wrap();
            state.ResumeTiming();
            mark = HeapAllocations();
        }
    }
    allocations += HeapAllocations() - mark;

    double speed = 0;
    int grounded = 0;
    for (rivlo::RivloBikeController* b : scene.bikes) {
        speed += static_cast<double>(b->localBikeVelocity.z);
        grounded += b->bikeIsGrounded ? 1 : 0;
    }
    const double n = static_cast<double>(scene.bikes.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["allocs"] = static_cast<double>(allocations);
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["shifts/frame"] =
        static_cast<double>(scene.gearChanges - shiftsBefore) / static_cast<double>(frames);
    state.counters["mean vz"] = speed / n;
    // Steps that went by hierarchy on the workers: 1 a frame when the bikes' frame steps do.
    state.counters["parallel runs/frame"] =
        static_cast<double>(scene.world->parallelStepRuns() - parallelBefore) / static_cast<double>(frames);
    state.counters["grounded"] = grounded / n;
    char label[40];
    std::snprintf(label, sizeof label, "poses %016llx", static_cast<unsigned long long>(scene.warmPoseHash));
    state.SetLabel(label);
}

// {bikes, worker threads}: 1, 100 and 1000 bikes on one thread, and 1000 on 8.
void Cases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"bikes", "threads"});
    for (int n : {1, 100, 1000}) b->Args({n, 1});
    b->Args({1000, 8});
}

void BM_BikeFrame(benchmark::State& state) { Run(state, Riding::Straight); }
BENCHMARK(BM_BikeFrame)->Apply(Cases)->Unit(benchmark::kMillisecond);

// The bike's own dynamics, effects and sounds, without the rider's IK and animation targets.
void BM_BikeFrameNoRider(benchmark::State& state) { Run(state, Riding::Straight, Rider::Off); }
BENCHMARK(BM_BikeFrameNoRider)->Apply(Cases)->Unit(benchmark::kMillisecond);

// Every bike turning and laying skidmarks: one full skidmark mesh upload per bike per frame.
void BM_BikeFrameTurning(benchmark::State& state) { Run(state, Riding::Turning); }
BENCHMARK(BM_BikeFrameTurning)->Apply(Cases)->Unit(benchmark::kMillisecond);

}  // namespace
