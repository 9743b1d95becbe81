/*
 * Sets up a world with a road system, one road under it and an empty spline container, and gives
 * tests short calls to fill them in and read back what was laid. A test sets the spline and
 * chooses a piece first, then calls Build or drives the road directly, and afterwards walks from
 * Children through Child to MeshOf. The config is shared between fixture and road, so changes made
 * through either pointer reach the next build. StripMesh supplies both the template's mesh and the
 * model that results are compared with, so its vertex order is something tests rely on.
 */
#pragma once
// A road system with one road on a spline made in code, piece templates built from a strip
// mesh, and the helpers the road tests read the result with.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/jobs/allocator.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/world.hpp"
#include "engine/splines/spline_container_component.hpp"
#include "support/test_world.hpp"
#include "terrain/roads/bend_rules.hpp"
#include "terrain/roads/road.hpp"
#include "terrain/roads/road_system.hpp"

namespace rivlo::testing {

// A strip across x in [-halfWidth, halfWidth], y in {0, height}, along z in [-length/2,
// length/2], with `segments` rows along z; normals up, tangents along x.
inline std::shared_ptr<engine::Mesh> StripMesh(const std::string& name, float halfWidth = 4, float height = 0.5f,
                                               float length = 12, int segments = 12) {
    // Vertices come in rows of ten, five at y = 0 and then five at the top, so vertex i of row j
    // is j * 10 + i. The defaults give 13 rows and 130 vertices, with the first section at 0 to 9
    // and the last at 120 to 129.
    auto mesh = std::make_shared<engine::Mesh>(name);
    std::vector<engine::Vector3> v, n;
    std::vector<engine::Vector4> t;
    const float xs[] = {-halfWidth, -halfWidth / 2, 0, halfWidth / 2, halfWidth};
    for (int j = 0; j <= segments; ++j) {
        float z = -length / 2 + length * static_cast<float>(j) / static_cast<float>(segments);
        for (float y : {0.0f, height})
            for (float x : xs) {
                v.push_back({x, y, z});
                n.push_back({0, 1, 0});
                t.push_back({1, 0, 0, 1});
            }
    }
    std::vector<int> tri;
    // Five x values at two heights; it has to change together with xs, because the triangle
    // indices step from row to row by it.
    const int row = 10;
    for (int j = 0; j < segments; ++j)
        for (int i = 0; i < 4; ++i) {
            // For j = 0 and i = 0 this gives a = 5, b = 6, c = 15 and d = 16. The lower vertices
            // belong to no triangle, but they are still there to be bent and compared.
            int a = j * row + 5 + i, b = a + 1, c = a + row, d = c + 1;  // the top face
            tri.insert(tri.end(), {a, c, b, b, c, d});
        }
    mesh->SetVertices(v);
    mesh->SetNormals(n);
    mesh->SetTangents(t);
    mesh->SetTriangles(tri);
    mesh->RecalculateBounds();
    return mesh;
}

inline engine::WorldSettings RoadWorldSettings(int workerThreads) {
    engine::WorldSettings s = engine::testing::IsolatedWorldSettings();
    s.workerThreads = workerThreads;
    return s;
}

// The world is declared first, so it is built before and destroyed after the templates made in it.
// The raw pointers refer to components that live in that world and are not owned here.
struct RoadWorld {
    engine::World world;
    RoadSystem* rs = nullptr;
    Road* road = nullptr;
    engine::SplineContainerComponent* container = nullptr;
    std::shared_ptr<RoadConfig> config = std::make_shared<RoadConfig>();
    // Keeps the templates alive for the test. Each is held by its own shared pointer, so a
    // reference returned by Piece stays valid when the vector grows.
    std::vector<std::shared_ptr<engine::Template>> templates;

    explicit RoadWorld(int workerThreads = 0) : world(RoadWorldSettings(workerThreads)) {
        engine::SceneObject& system = world.CreateObject("Roads");
        rs = &system.AddComponent<RoadSystem>();
        engine::SceneObject& r = world.CreateObject("Road", &system.transform());
        container = &r.AddComponent<engine::SplineContainerComponent>();
        road = &r.AddComponent<Road>();
        road->splineContainer = container;
        road->config = config;
        // A fixed seed that is not negative, so the road keeps it and random choices repeat from
        // run to run.
        road->seed = 1;
    }

    // Straight segments through the points, or a smooth curve with the given handles.
    void Spline(const std::vector<engine::Vector3>& points) {
        engine::SplineRecord rec;
        // Handles of zero length make the segments straight. An empty list still gives one spline
        // record, just without knots.
        for (engine::Vector3 p : points) rec.knots.push_back({p, {}, {}, engine::Quaternion::Identity()});
        SetSpline(rec);
    }
    void SetSpline(const engine::SplineRecord& rec) {
        // Replaces whatever spline was there. The field is written directly, so the container has
        // to be told afterwards.
        container->splines = {rec};
        container->SplinesChanged();
    }

    // A template with a child "Strip" drawing `mesh` with a mesh collider.
    engine::Template& Piece(const std::string& name, std::shared_ptr<engine::Mesh> mesh = StripMesh("strip")) {
        // The default mesh is made anew on each call, so two pieces do not share a strip unless
        // the test passes the same one to both.
        templates.push_back(std::make_shared<engine::Template>(world, name));
        engine::Template& t = *templates.back();
        AddMesh(t, "Strip", std::move(mesh));
        return t;
    }
    engine::SceneObject& AddMesh(engine::Template& t, const std::string& name, std::shared_ptr<engine::Mesh> mesh,
                                 engine::SceneObject* parent = nullptr) {
        engine::SceneObject& o = t.CreateObject(name, parent);
        o.AddComponent<engine::MeshFilter>().sharedMesh = std::move(mesh);
        // No mesh is assigned to the collider here; after a build, tests find the bent one on it.
        o.AddComponent<engine::MeshCollider>();
        return o;
    }
    void UsePiece(engine::Template& t, float size = 12, bool stretch = false) {
        RoadConfig::Entry e;
        e.size = size;
        // The entry shares ownership of the template, so the reference is turned back into its
        // shared pointer. A template missing from the list would give null.
        e.templ = Find(t);
        config->entries = {e};
        config->stretchToFit = stretch;
    }
    std::shared_ptr<engine::Template> Find(engine::Template& t) {
        for (auto& p : templates)
            if (p.get() == &t) return p;
        return nullptr;
    }

    // Built the way a scene builds it: the system enabled with generateAtLoad.
    void Build() {
        rs->generateAtLoad = true;
        // Switching off first makes the next line a real change from disabled to enabled, also on
        // a second Build. The flag has to be set before that, as enabling is what starts the
        // build.
        rs->SetEnabled(false);
        rs->SetEnabled(true);
    }

    std::vector<engine::SceneObject*> Children() const {
        std::vector<engine::SceneObject*> out;
        // Keeps the order in which the road lists its children, which tests use as piece numbers,
        // and skips handles whose object no longer exists.
        for (const engine::ObjectHandle& h : road->children)
            if (engine::SceneObject* o = h.Get()) out.push_back(o);
        return out;
    }
    static engine::SceneObject* Child(engine::SceneObject* piece, const std::string& name) {
        engine::Transform* t = piece->transform().Find(name);
        // Null means the piece has no such child, which is how tests see that a cap or cull rule
        // dropped it. MeshOf accepts that null, so the two calls can be nested.
        return t ? &t->sceneObject() : nullptr;
    }
    static const engine::Mesh* MeshOf(engine::SceneObject* o) {
        auto* mf = o ? o->GetComponent<engine::MeshFilter>() : nullptr;
        return mf ? mf->mesh() : nullptr;
    }
    // Counts job buffers only; what other allocators hold, such as cached mesh data, is left out.
    int LiveJobBuffers() { return world.allocations().LiveAllocations(engine::Allocator::TempJob); }
    bool Logged(const std::string& text) const {
        // The cast is there to reach the log from a const method; the entries are only read. Any
        // entry containing the text counts, so part of a message is enough.
        for (const auto& e : const_cast<engine::World&>(world).log().entries())
            if (e.text.find(text) != std::string::npos) return true;
        return false;
    }
};

}  // namespace rivlo::testing
