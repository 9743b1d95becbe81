// A road built at load: 3 km, 250 pieces of 12 m, each with three bent meshes of 800 vertices
// (600k vertices), about 100 placed objects and 150 linear ones. Reported: the build itself
// (cache, bending, placement, meshes and objects; BM_RoadBuild), the Bullet triangle-mesh
// shapes of the bent colliders, built at the next physics step (BM_RoadColliders), and the
// spline cache of a 5 km road alone (BM_RoadCache). Argument: worker threads (0 = all).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/jobs/job_system.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/world.hpp"
#include "engine/splines/spline_container_component.hpp"
#include "terrain/roads/bend_rules.hpp"
#include "terrain/roads/road.hpp"

using namespace engine;
using namespace rivlo;

namespace {

// 10 vertices across, 80 along a 12 m piece: 800 vertices, 1,422 triangles.
std::shared_ptr<Mesh> PieceMesh(const std::string& name, float offsetX) {
    auto mesh = std::make_shared<Mesh>(name);
    std::vector<Vector3> v, n;
    std::vector<Vector4> t;
    std::vector<int> tri;
    for (int j = 0; j < 80; ++j)
        for (int i = 0; i < 10; ++i) {
            // Across, i from 0 to 9 gives -1.8 to 1.8 m around offsetX, with odd columns raised by
            // 0.1 m. Along, dividing by 79 and not 80 puts the last row exactly at +6, so the
            // piece is a full 12 m long.
            v.push_back({offsetX + static_cast<float>(i) * 0.4f - 1.8f, 0.1f * static_cast<float>(i % 2),
                         -6 + 12 * static_cast<float>(j) / 79});
            n.push_back({0, 1, 0});
            t.push_back({1, 0, 0, 1});
        }
    for (int j = 0; j < 79; ++j)
        for (int i = 0; i < 9; ++i) {
            // Vertices are stored row by row, 10 to a row, so c lies one row further along than a.
            // The first quad gives (0, 10, 1) and (1, 10, 11); this order makes the edge cross
            // product point up, like the normals.
            int a = j * 10 + i, b = a + 1, c = a + 10, d = c + 1;
            tri.insert(tri.end(), {a, c, b, b, c, d});
        }
    mesh->SetVertices(v);
    mesh->SetNormals(n);
    mesh->SetTangents(t);
    mesh->SetTriangles(tri);
    mesh->RecalculateBounds();
    return mesh;
}

// A gently winding line of `length` metres with smooth knots every 100 m.
SplineRecord Winding(float length) {
    SplineRecord rec;
    // Both ends get a knot: 3000 m gives 31, at z = 0 to 3000. A length that is no multiple of 100
    // is rounded down, and the bends make the curve somewhat longer than the z range.
    const int knots = static_cast<int>(length / 100) + 1;
    for (int i = 0; i < knots; ++i) {
        const float z = static_cast<float>(i) * 100;
        const float x = 30 * std::sin(static_cast<float>(i) * 0.7f);
        const float y = 5 * std::sin(static_cast<float>(i) * 0.3f);
        // Opposite tangents of equal length keep the line smooth through the knot; 33 is about a
        // third of the spacing, which keeps the parameter nearly even along z.
        rec.knots.push_back({{x, y, z}, {0, 0, -33}, {0, 0, 33}, Quaternion::Identity()});
    }
    return rec;
}

struct RoadScene {
    explicit RoadScene(int threads) : world(Settings(threads)) {
        SceneObject& system = world.CreateObject("Roads");
        rs = &system.AddComponent<RoadSystem>();
        rs->generateAtLoad = true;
        SceneObject& r = world.CreateObject("Road", &system.transform());
        container = &r.AddComponent<SplineContainerComponent>();
        road = &r.AddComponent<Road>();
        road->splineContainer = container;
        // A constant seed gives runs with different thread counts the same random input.
        road->seed = 7;
        config = std::make_shared<RoadConfig>();
        road->config = config;

        piece = std::make_shared<Template>(world, "Piece");
        for (int m = 0; m < 3; ++m) {
            SceneObject& o = piece->CreateObject("Mesh" + std::to_string(m));
            // Offsets of -4, 0 and 4 m set the three 3.6 m strips side by side with 0.4 m gaps.
            o.AddComponent<MeshFilter>().sharedMesh = PieceMesh("piece" + std::to_string(m), static_cast<float>(m - 1) * 4);
            o.AddComponent<MeshCollider>();
        }
        SceneObject& lamp = piece->CreateObject("Lamp");
        lamp.transform().SetLocalPosition({5, 0, 0});
        BendRules& rules = lamp.AddComponent<BendRules>();
        rules.mode = BendRules::Mode::PlaceRotate;
        rules.spawnRules.chance = 0.4f;  // about 100 of the 250 pieces

        posts = std::make_shared<Template>(world, "Posts");
        posts->root().AddComponent<LinearObjectRules>().linearDistance = 20;  // 150 on 3 km
        RoadConfig::Entry e;
        e.templ = piece;
        RoadConfig::Overlay overlay;
        overlay.label = "posts";
        overlay.templates = {posts};
        config->entries = {e};
        config->sharedOverlays = {overlay};
        config->stretchToFit = true;
    }
    // Static because it runs in the initializer of world, before the other members exist.
    static WorldSettings Settings(int threads) {
        WorldSettings s;
        s.workerThreads = threads;
        s.settingsFile = "/tmp/rivlo-bench-road-build-settings.json";
        return s;
    }
    void SetLength(float length) {
        container->splines = {Winding(length)};
        // The spline list was replaced directly, so the container has to be told before the next
        // Build.
        container->SplinesChanged();
    }
    void Build() {
        road->Generate(rs, true);
        rs->EnableRoadColliders();
    }
    // Declared first, so it exists before the templates that are made with it, and the shared
    // pointers below are released before it is destroyed.
    World world;
    RoadSystem* rs = nullptr;
    Road* road = nullptr;
    SplineContainerComponent* container = nullptr;
    std::shared_ptr<RoadConfig> config;
    std::shared_ptr<Template> piece, posts;
};

// Sorts the children of the last build by name: those called Posts are linear objects, the rest
// count as pieces. With 400 children and 150 posts, pieces is 250.
void Count(benchmark::State& state, RoadScene& scene) {
    int placed = 0, linear = 0;
    for (const ObjectHandle& h : scene.road->children)
        if (SceneObject* o = h.Get()) {
            if (o->name() == "Posts") ++linear;
            // A lamp counts only if it is present and active, so one left out by its chance is not
            // counted, whether it was removed or switched off.
            if (Transform* lamp = o->transform().Find("Lamp"); lamp && lamp->sceneObject().activeSelf()) ++placed;
        }
    state.counters["pieces"] = static_cast<double>(scene.road->children.size()) - linear;
    state.counters["meshes"] = static_cast<double>(scene.road->meshes.size());
    state.counters["placed"] = placed;
    state.counters["linear"] = linear;
}

void BM_RoadBuild(benchmark::State& state) {
    RoadScene scene(static_cast<int>(state.range(0)));
    scene.SetLength(3000);
    // No Tick runs here, so the collider shapes stay out of this time.
    for (auto _ : state) scene.Build();
    Count(state, scene);
}
BENCHMARK(BM_RoadBuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RoadColliders(benchmark::State& state) {
    RoadScene scene(static_cast<int>(state.range(0)));
    scene.SetLength(3000);
    for (auto _ : state) {
        state.PauseTiming();
        // Rebuilt before each timed Tick, as a second Tick on the same road would find its shapes
        // already made. The pause keeps the build itself out of the result.
        scene.Build();
        state.ResumeTiming();
        scene.world.Tick(1.0f / 60);  // the step builds the new triangle-mesh shapes
    }
    Count(state, scene);
}
BENCHMARK(BM_RoadColliders)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RoadCache(benchmark::State& state) {
    RoadScene scene(static_cast<int>(state.range(0)));
    scene.SetLength(5000);
    const SplineContainer& c = scene.container->container();
    const float length = c.GetWorldLength(0);
    // About one sample per metre, plus one for the start: a length of 5100.6 gives 5101.
    const int n = static_cast<int>(std::floor(length)) + 1;
    // Allocated once outside the loop, so only the job is timed; the arrays must outlive each job
    // that uses their spans.
    NativeArray<PosQuat> cache(n, Allocator::TempJob, scene.world.allocations());
    NativeArray<Vector3> shape(1, Allocator::TempJob, scene.world.allocations());
    NativeSpline spline = c.MakeLocalNativeSpline(0);
    for (auto _ : state) {
        CacheSplineJob job{spline, shape.AsReadOnly(), cache.AsSpan()};
        // Each iteration fills the same cache, so Complete must return before the next one
        // schedules its job.
        scene.world.jobs().ScheduleParallelFor(n, 64, [job](int i) { job.Execute(i); }).Complete();
    }
    state.counters["samples"] = n;
}
BENCHMARK(BM_RoadCache)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
