#pragma once
// A road: one spline, laid with template pieces. A build samples the spline into a cache on a
// job, walks it piece by piece (the piece template and its overlays from the choices along the
// spline), bends every mesh of every piece onto the cache, places the pieces' loose objects and
// repeats the linear objects on jobs, then on the main thread writes the bent meshes, moves
// and instantiates the objects and applies the material overrides.
//
// At load a build is synchronous (Generate: LaunchJobs then ProcessJobs at once); the terrain
// composer may instead launch it during a composition and collect it the same frame.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/jobs/job_handle.hpp"
#include "engine/jobs/native_array.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/object_handle.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/scene/world_system.hpp"
#include "engine/splines/native_spline.hpp"
#include "terrain/roads/bend_rules.hpp"
#include "terrain/roads/road_config.hpp"
#include "terrain/roads/road_jobs.hpp"
#include "terrain/roads/road_random.hpp"
#include "terrain/roads/road_system.hpp"

namespace engine {
class MeshCollider;
class MeshFilter;
class SceneObject;
class SplineContainerComponent;
class Template;
struct PhysicsMesh;
}  // namespace engine

namespace rivlo {

struct VertexJobHolder {
    BendVertexJob bendJob;
    engine::JobHandle bendHandle;
    MeshCacheData* cacheData = nullptr;
    engine::MeshFilter* meshFilter = nullptr;
    engine::MeshCollider* meshCollider = nullptr;
    std::shared_ptr<const engine::Mesh> mesh;  // the source
    // The job's own copies of the cache entry, and its box.
    engine::NativeArray<engine::Vector3> positions;
    engine::NativeArray<engine::Vector3> normals;
    engine::NativeArray<engine::Vector4> tangents;
    engine::NativeArray<engine::Bounds> bounds;
    void Dispose();
};

struct ObjJobHolder {
    ObjectSpawnJob objBendJob;
    engine::JobHandle handle;
    std::vector<engine::Transform*> transforms;  // same order as entries
    std::vector<ObjEntry> entries;
    engine::NativeArray<ObjEntry> jobEntries;    // the job's copy
    ObjJobHolder() { transforms.reserve(500); }
};

struct ObjectSpawnJobLinearHolder {
    ObjSpawnJobLinear job;
    engine::JobHandle handle;
    engine::SceneObject* templ = nullptr;  // the rule's object inside its template
    void Dispose();
};

// The source meshes read once for every road of a world, until ClearCache.
class RoadMeshCache : public engine::WorldSystem {
public:
    using engine::WorldSystem::WorldSystem;
    ~RoadMeshCache() override { Clear(); }
    MeshCacheData& Get(const std::shared_ptr<const engine::Mesh>& mesh);
    // A mesh made once from a collider's triangles, so that it can be bent like a drawn one.
    std::shared_ptr<const engine::Mesh> MeshOf(const std::shared_ptr<const engine::PhysicsMesh>& physics);
    void Clear();
    int Count() const { return static_cast<int>(entries_.size()); }

private:
    struct Entry {
        std::shared_ptr<const engine::Mesh> mesh;  // keeps the key's mesh alive
        MeshCacheData data;
    };
    std::unordered_map<const engine::Mesh*, Entry> entries_;
    std::unordered_map<const engine::PhysicsMesh*, std::pair<std::shared_ptr<const engine::PhysicsMesh>,
                                                             std::shared_ptr<const engine::Mesh>>> colliderMeshes_;
};

class Road : public engine::Component {
public:
    static constexpr const char* kTypeName = "Road";
    static constexpr const char* kDescription = "Lays and bends template road pieces along its spline.";

    engine::SplineContainerComponent* splineContainer = nullptr;
    bool allowRoll = false;
    bool modifiesTerrain = true;
    ConnectionPoint beginConnector;
    ConnectionPoint endConnector;
    SplineChoiceData defaultChoiceData;
    std::vector<SplineChoices> splineOverlayChoices;  // only the first is used
    std::vector<SplineShapeData> splineShapes;        // only the first is used
    int seed = -1;  // negative: a random 1 ... 1022 at the next build, then kept
    std::shared_ptr<RoadConfig> config;

    // ---- what the last build made, and the build in flight
    std::vector<engine::ObjectHandle> children;
    std::vector<std::shared_ptr<engine::Mesh>> meshes;
    std::unique_ptr<ObjJobHolder> objJobHolder;
    std::vector<std::unique_ptr<VertexJobHolder>> bendJobs;
    engine::NativeSpline nspline;
    engine::NativeArray<PosQuat> cachePosQuats;
    engine::NativeArray<engine::Vector3> splineWidthArray;
    std::vector<std::unique_ptr<ObjectSpawnJobLinearHolder>> spawnLinearJobs;

    void Generate(RoadSystem* rs, bool updateGeoloom);
    void LaunchJobs(RoadSystem& rs) { LaunchJobs(&rs); }
    void LaunchJobs(RoadSystem* rs);
    void ProcessJobs(RoadSystem& rs) { ProcessJobs(&rs); }
    void ProcessJobs(RoadSystem* rs);
    void CancelJobs();
    // A build was launched and neither processed nor cancelled.
    bool BuildInFlight() const { return inFlight_; }
    void CleanupMeshes();

    static void ClearCache(engine::World& world);
    static void SetHideFlags(engine::SceneObject* object, const RoadSystem* rs);
    engine::Vector2 FindShapeValue(float t) const;

    void Bend(engine::Template& templ, float start, float range, float meshLength, float scale, int orient,
              float curLength, float totalLength, ObjJobHolder& holder, std::span<const PosQuat> posQuats,
              engine::JobHandle cacheSplineJob, const RoadRandom& random, RoadSystem* roadSystem);

    void OnDestroy() override;
    static void Reflect(engine::Reflector<Road>& r);

private:
    struct BendMeshData {
        engine::SceneObject* owner = nullptr;
        engine::MeshFilter* mf = nullptr;
        engine::MeshCollider* mc = nullptr;
        std::shared_ptr<const engine::Mesh> mesh;
        float start = 0, range = 0, meshLength = 0, scale = 1;
        int orient = 2;
        std::span<const PosQuat> posQuats;
        engine::JobHandle cacheSplineJob;
        CullMode cullMode = CullMode::Clamp;
        engine::Vector2 globalScaleBegin{1, 1}, globalScaleEnd{1, 1};
    };
    void BendMesh(const BendMeshData& bd);
    void FreeBuildBuffers();
    engine::Vector2 ConnectorScale(const ConnectionPoint& point) const;
    const SplineChoiceData* ChoiceAt(float t) const;

    engine::JobHandle cacheHandle_;
    bool inFlight_ = false;
};

}  // namespace rivlo
