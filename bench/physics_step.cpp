// One physics step, and the ground rays of every body, for 1, 100 and 1000 capsule bodies
// resting on a terrain-tile height field.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/height_field_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/world.hpp"

namespace {

using namespace engine;

constexpr float kDt = 0.02f;
constexpr int kBikeLayer = 8;

// Owns the world; bodies holds plain pointers to components inside it, valid only while that world
// and its objects live.
struct Scene {
    std::unique_ptr<World> world;
    std::vector<Rigidbody*> bodies;

    explicit Scene(int count) {
        WorldSettings settings;
        settings.settingsFile = "/tmp/rivlo-bench-physics-settings.json";
        world = std::make_unique<World>(settings);
        SceneObject& tile = world->CreateObject("Terrain");
        // With a size of 200 the tile covers -100 to 100 in x and z, a margin around bodies placed
        // from -90 up to 90.
        tile.transform().SetPosition({-100, 0, -100});
        auto& hf = tile.AddComponent<HeightFieldCollider>();
        constexpr int kRes = 257;
        std::vector<float> h(kRes * kRes);
        for (int z = 0; z < kRes; ++z)
            for (int x = 0; x < kRes; ++x)
                h[z * kRes + x] = 0.5f + 0.1f * std::sin(x * 0.05f) * std::cos(z * 0.07f);
        hf.size = {200, 200};
        // Samples of 0.4 to 0.6 times 10 give ground between 4 and 6 m, below the 7.5 m where the
        // bodies start.
        hf.heightScale = 10;
        hf.SetHeights(kRes, h);

        // Side of the smallest square grid that holds every body: 100 gives 10, 1000 gives 32. At
        // 32 the spacing is 180 / 32 = 5.6 m, so the 1.6 m capsules start apart.
        int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
        for (int i = 0; i < count; ++i) {
            SceneObject& o = world->CreateObject("Bike" + std::to_string(i));
            o.SetLayer(kBikeLayer);
            float x = -90.0f + 180.0f * static_cast<float>(i % side) / static_cast<float>(side);
            float z = -90.0f + 180.0f * static_cast<float>(i / side) / static_cast<float>(side);
            o.transform().SetPosition({x, 7.5f, z});
            auto& cap = o.AddComponent<CapsuleCollider>();
            cap.radius = 0.3f;
            cap.height = 1.6f;
            cap.direction = 2;
            Rigidbody& rb = o.AddComponent<Rigidbody>();
            rb.mass = 200;
            // Frozen rotation keeps the capsule lying along z, so the wheel offsets in
            // BM_GroundRays stay inside it.
            rb.SetFreezeRotation(true);
            bodies.push_back(&rb);
        }
        // Let them land and settle so that every body has a resting contact.
        for (int i = 0; i < 100; ++i) world->Tick(kDt);
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    PhysicsWorld& physics = scene.world->system<PhysicsWorld>();
    for (auto _ : state) {
        // Calling the two physics phases directly, not through Tick, keeps the rest of a frame out
        // of the timing.
        physics.OnSimulate(kDt);
        physics.OnAfterSimulate();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PhysicsStep)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_GroundRays(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    PhysicsWorld& physics = scene.world->system<PhysicsWorld>();
    // Every bit but bit 8, so a ray passes through the bikes and meets the terrain.
    LayerMask drivable{~(1u << kBikeLayer)};
    int hits = 0;
    for (auto _ : state) {
        for (Rigidbody* rb : scene.bodies) {
            Vector3 p = rb->position();
            RaycastHit hit;
            // Front and rear wheel rays, starting inside the body's own capsule.
            hits += physics.Raycast(p + Vector3(0, 0, 0.6f), {0, -1, 0}, hit, 1.0f, drivable);
            hits += physics.Raycast(p - Vector3(0, 0, 0.6f), {0, -1, 0}, hit, 1.0f, drivable);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
    // Near 1 while the bodies rest on the ground, their centres about 0.3 m up and the rays 1 m
    // long. A lower value means that part of the time went into misses.
    state.counters["hit fraction"] =
        static_cast<double>(hits) / static_cast<double>(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_GroundRays)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
