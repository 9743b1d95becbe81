// The ambience manager's per-frame update over 30 areas: 10 near a 20-knot spline, 10 around
// a 20-knot outline, 10 boxes and spheres. The listener stands within reach of every spline
// and outline, so each area runs its full distance search every frame (the worst case), and
// moves a little each frame. Reports heap allocations after warm-up.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "ambiance/ambiance_mgr.hpp"
#include "ambiance/ambient_area.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "engine/splines/spline_container_component.hpp"
#include "game_registry.hpp"
#include "support/allocation_counter.hpp"

namespace {

using engine::Vector3;
using rivlo::AmbianceFalloff;
using rivlo::AmbientArea;

constexpr int kKnots = 20;
constexpr float kFrame = 1.0f / 60.0f;

// A gently winding path along x, 20 m between knots, `offset` metres from the listener.
engine::SplineRecord Path(float offset) {
    engine::SplineRecord s;
    for (int i = 0; i < kKnots; ++i) {
        const float x = -190.0f + 20.0f * static_cast<float>(i);
        const Vector3 p{x, 0, offset + 3 * std::sin(static_cast<float>(i))};
        s.knots.push_back({p, {-6.67f, 0, 0}, {6.67f, 0, 0}, engine::Quaternion::Identity()});
    }
    return s;
}

// A closed, slightly uneven ring of radius about 40 m whose near edge lies `gap` metres from
// the listener.
engine::SplineRecord Ring(float gap) {
    engine::SplineRecord s;
    s.closed = true;
    constexpr float kTwoPi = 6.2831853f;
    const float radius = 40;
    for (int i = 0; i < kKnots; ++i) {
        const float a = kTwoPi * static_cast<float>(i) / kKnots;
        const float r = radius + 2 * std::sin(3 * a);
        const Vector3 p{r * std::cos(a), 0, radius + gap + r * std::sin(a)};
        const Vector3 t{-std::sin(a) * 4.2f, 0, std::cos(a) * 4.2f};
        s.knots.push_back({p, t * -1.0f, t, engine::Quaternion::Identity()});
    }
    return s;
}

struct ThirtyAreas {
    std::unique_ptr<engine::World> world;
    rivlo::AmbianceMgr* manager = nullptr;
    engine::Transform* ear = nullptr;

    ThirtyAreas() {
        engine::WorldSettings settings;
        settings.settingsFile = "/tmp/rivlo-bench-ambiance-settings.json";
        settings.workerThreads = 1;
        world = std::make_unique<engine::World>(settings);
        rivlo::RegisterGameTypes(world->types());
        ear = &world->CreateObject("Ear").transform();
        manager = &rivlo::AmbianceMgr::Instance(*world);
        manager->listener = ear;
        for (int i = 0; i < 10; ++i) {
            AddShaped(AmbianceFalloff::Spline, Path(8 + static_cast<float>(i)), {5, 20});
            AddShaped(AmbianceFalloff::SplineArea, Ring(4 + static_cast<float>(i)), {0, 30});
            AmbientArea& a = AddArea(i % 2 ? AmbianceFalloff::Box : AmbianceFalloff::Range);
            a.transform().SetPosition({static_cast<float>(i) * 7 - 30, 0, 5});
            a.transform().SetLocalScale({40, 20, 40});
            a.sceneObject().SetActive(true);
        }
        world->Tick(kFrame);
    }

    AmbientArea& AddArea(AmbianceFalloff falloff) {
        engine::SceneObject& o = world->CreateObject("Area");
        o.SetActive(false);
        auto& area = o.AddComponent<AmbientArea>();
        area.falloff = falloff;
        return area;
    }

    void AddShaped(AmbianceFalloff falloff, engine::SplineRecord spline, engine::Vector2 params) {
        engine::SceneObject& shape = world->CreateObject("Shape");
        auto& container = shape.AddComponent<engine::SplineContainerComponent>();
        container.splines.push_back(std::move(spline));
        AmbientArea& area = AddArea(falloff);
        area.spline = &container;
        area.falloffParams = params;
        area.sceneObject().SetActive(true);
    }

    float Step(long i) {
        ear->SetPosition({std::sin(static_cast<float>(i) * 0.01f) * 3, 1, 0});
        manager->OnFrame();
        float sum = 0;
        for (AmbientArea* a : rivlo::AmbianceMgr::shared(*world).ambientAreas) sum += a->audioChance;
        return sum;
    }
};

void BM_AmbianceUpdateThirtyAreas(benchmark::State& state) {
    ThirtyAreas scene;
    long i = 0;
    for (int warm = 0; warm < 10; ++warm) scene.Step(i++);
    float heard = 0;
    const long before = HeapAllocations();
    for (auto _ : state) heard += scene.Step(i++);
    state.counters["allocs"] = static_cast<double>(HeapAllocations() - before);
    state.counters["areas"] = static_cast<double>(rivlo::AmbianceMgr::shared(*scene.world).ambientAreas.size());
    state.counters["mean level"] = static_cast<double>(heard) / static_cast<double>(state.iterations()) / 30;
}
BENCHMARK(BM_AmbianceUpdateThirtyAreas)->Unit(benchmark::kMicrosecond);

}  // namespace
