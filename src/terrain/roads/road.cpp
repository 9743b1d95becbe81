/*
 * Builds one road along the first spline of its container. LaunchJobs schedules a job that fills a
 * cache of positions and rotations along the spline, then walks the road piece by piece and calls
 * Bend, which instantiates templates and queues work. ProcessJobs waits for that work and writes
 * the results to transforms, meshes and colliders. inFlight_ marks the time between the two, when
 * job holders and temporary buffers are alive; ProcessJobs or CancelJobs has to end it.
 * RoadMeshCache keeps source vertex data across builds until it is cleared.
 */
#include "terrain/roads/road.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/jobs/job_system.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/world.hpp"
#include "engine/splines/spline_container_component.hpp"
#include "terrain/roads/quat_util.hpp"

namespace rivlo {

using engine::Allocator;
using engine::NativeArray;
using engine::Vector2;
using engine::Vector3;

namespace {

// The objects of a subtree, root first in hierarchy order, as handles (a handle of an object
// destroyed on the way answers null).
void CollectSubtree(engine::SceneObject& root, std::vector<engine::ObjectHandle>& out) {
    out.push_back(root.handle());
    for (engine::Transform* child : root.transform().children()) CollectSubtree(child->sceneObject(), out);
}

// The LinearObjectRules of a template's objects that are active in it.
void CollectLinearRules(engine::SceneObject& object, std::vector<LinearObjectRules*>& out) {
    // Returning here skips the children too, so an inactive group hides the rules below it.
    if (!object.activeSelf()) return;
    if (auto* rule = object.GetComponent<LinearObjectRules>()) out.push_back(rule);
    for (engine::Transform* child : object.transform().children()) CollectLinearRules(child->sceneObject(), out);
}

// Descends into inactive children as well, unlike CollectLinearRules, so a collider that is
// activated later is covered too.
void SetMeshCollidersEnabled(engine::SceneObject& object, bool enabled) {
    std::vector<engine::MeshCollider*> colliders;
    object.GetComponents(colliders);
    for (engine::MeshCollider* c : colliders) c->SetEnabled(enabled);
    for (engine::Transform* child : object.transform().children()) SetMeshCollidersEnabled(child->sceneObject(), enabled);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Holders and the shared mesh cache

void VertexJobHolder::Dispose() {
    // The bend job writes into these arrays through spans, so callers complete bendHandle first.
    positions.Dispose();
    normals.Dispose();
    tangents.Dispose();
    bounds.Dispose();
}

void ObjectSpawnJobLinearHolder::Dispose() {
    job.positions.Dispose();
    job.quaternions.Dispose();
    job.spline.Dispose();
}

// Copies a mesh's vertex data into persistent arrays on the first request and returns the same
// entry afterwards. The key is only an address, so the entry stores the mesh as well: were the
// mesh freed, a new one at that address would be mistaken for it. Vertices changed in place later
// are not noticed until Clear.
MeshCacheData& RoadMeshCache::Get(const std::shared_ptr<const engine::Mesh>& mesh) {
    auto it = entries_.find(mesh.get());
    if (it != entries_.end()) return it->second.data;
    engine::AllocationTracker& tracker = world().allocations();
    Entry e;
    e.mesh = mesh;
    const int n = mesh->vertexCount();
    e.data.vertices = NativeArray<Vector3>(std::span<const Vector3>(mesh->vertices()), Allocator::Persistent, tracker);
    // Normals count only when there is one per vertex. Otherwise a single element takes their
    // place, so that BendMesh still has an array to copy, and ProcessJobs recognises it by its
    // length. Tangents follow the same rule.
    if (static_cast<int>(mesh->normals().size()) == n)
        e.data.normals = NativeArray<Vector3>(std::span<const Vector3>(mesh->normals()), Allocator::Persistent, tracker);
    else
        e.data.normals = NativeArray<Vector3>(1, Allocator::Persistent, tracker);
    if (static_cast<int>(mesh->tangents().size()) == n)
        e.data.tangents = NativeArray<engine::Vector4>(std::span<const engine::Vector4>(mesh->tangents()), Allocator::Persistent, tracker);
    else
        e.data.tangents = NativeArray<engine::Vector4>(1, Allocator::Persistent, tracker);
    return entries_.emplace(mesh.get(), std::move(e)).first->second.data;
}

// Converts collider triangles to a Mesh so that BendMesh can treat drawn and collision geometry
// alike. The result is kept per physics mesh; handing out the same Mesh each time also lets Get
// find its vertex data again instead of copying it for every piece.
std::shared_ptr<const engine::Mesh> RoadMeshCache::MeshOf(const std::shared_ptr<const engine::PhysicsMesh>& physics) {
    auto it = colliderMeshes_.find(physics.get());
    if (it != colliderMeshes_.end()) return it->second.second;
    auto mesh = std::make_shared<engine::Mesh>("collider");
    mesh->SetVertices(physics->vertices);
    mesh->SetTriangles(physics->indices);
    mesh->RecalculateBounds();
    colliderMeshes_.emplace(physics.get(), std::make_pair(physics, mesh));
    return mesh;
}

void RoadMeshCache::Clear() {
    // Each array is disposed explicitly before its entry is erased. The cacheData pointers in job
    // holders point into these entries and are not usable after this call.
    for (auto& [mesh, e] : entries_) e.data.Dispose();
    entries_.clear();
    colliderMeshes_.clear();
}

// ---------------------------------------------------------------------------------------------
// Building

void Road::Reflect(engine::Reflector<Road>& r) {
    r.Field("splineContainer", &Road::splineContainer)
        .Field("allowRoll", &Road::allowRoll)
        .Field("modifiesTerrain", &Road::modifiesTerrain)
        .Field("beginConnector", &Road::beginConnector)
        .Field("endConnector", &Road::endConnector)
        .Field("defaultChoiceData", &Road::defaultChoiceData)
        .Field("splineOverlayChoices", &Road::splineOverlayChoices)
        .Field("seed", &Road::seed)
        .Field("config", &Road::config);
}

void Road::ClearCache(engine::World& world) { world.system<RoadMeshCache>().Clear(); }

void Road::SetHideFlags(engine::SceneObject* object, const RoadSystem* rs) {
    // Without a road system the object keeps the flags it has.
    if (!object || !rs) return;
    using engine::HideFlags;
    // Two switches choose among four results: generateAtLoad decides whether the objects stay out
    // of saved scenes, hideGeneratedObjects whether they are hidden.
    if (rs->generateAtLoad)
        object->SetHideFlags(rs->hideGeneratedObjects ? HideFlags::All : HideFlags::NeverSaved);
    else
        object->SetHideFlags(rs->hideGeneratedObjects ? HideFlags::Hidden : HideFlags::None);
}

Vector2 Road::FindShapeValue(float t) const {
    // LaunchJobs allocates the array and FreeBuildBuffers disposes it, so outside a build the
    // answer is a default Vector2.
    if (!splineWidthArray.IsCreated()) return {};
    return rivlo::FindShapeValue(splineWidthArray.AsReadOnly(), t);
}

// Runs both halves back to back, so the road is complete on return. If LaunchJobs refuses to
// build, inFlight_ stays false and ProcessJobs does nothing. rs can still be null after the parent
// lookup; shaping, hide flags and the material override are then skipped.
void Road::Generate(RoadSystem* rs, bool updateGeoloom) {
    if (!rs) rs = sceneObject().GetComponentInParent<RoadSystem>();
    // The game always runs: the composer's deferred path is the composer's own (it launches
    // queued roads during a composition), so a road asked to build builds now.
    (void)updateGeoloom;
    LaunchJobs(rs);
    ProcessJobs(rs);
}

void Road::CleanupMeshes() {
    meshes.clear();
    // Pieces are held by handle, so one that was already destroyed elsewhere answers null and is
    // passed over.
    for (engine::ObjectHandle& h : children)
        if (engine::SceneObject* o = h.Get()) world().DestroyImmediate(*o);
    children.clear();
}

engine::Vector2 Road::ConnectorScale(const ConnectionPoint& point) const {
    // A free end counts as unscaled.
    if (!point.owner) return {1, 1};
    Vector3 s = point.owner->transform().lossyScale();
    return {s.x, s.y};
}

// Reads the choices as steps: the last one whose index is not above t applies. With choices at
// 0.25 and 0.6, t = 0.5 gets the first, while t = 0.1 falls back to defaultChoiceData. Null means
// there is no default either, and LaunchJobs then lays the config's own piece and overlays.
const SplineChoiceData* Road::ChoiceAt(float t) const {
    const SplineChoiceData* choice = nullptr;
    if (!splineOverlayChoices.empty()) {
        for (const auto& point : splineOverlayChoices.front().choices) {
            // Stopping at the first greater index relies on the choices being sorted by index.
            if (point.index > t) break;
            choice = &point.value;
        }
    }
    if (choice) return choice;
    return defaultChoiceData.Empty() ? nullptr : &defaultChoiceData;
}

// First half of a build: checks the inputs, removes the previous result, schedules the cache job
// and lays the pieces. The input checks all come before CleanupMeshes, so a road that can't be
// rebuilt keeps the pieces it had.
void Road::LaunchJobs(RoadSystem* rs) {
    // A build still in flight is abandoned before its holders are replaced.
    if (inFlight_) CancelJobs();
    bendJobs.clear();
    engine::Log& log = world().log();
    const std::string& name = sceneObject().name();
    if (!splineContainer) {
        log.Error("Road " + name + " has no spline container, nothing built");
        return;
    }
    const engine::SplineContainer& container = splineContainer->container();
    const engine::Spline* spline = container.FirstSpline();
    if (!spline || spline->Count() == 0) return;
    if (!config || config->entries.empty()) {
        log.Error("Road " + name + " has no road config entry, nothing built");
        return;
    }
    CleanupMeshes();
    // A negative seed means none has been picked. The draw is stored in the field, so later builds
    // of this road start the generator from the same seed and repeat its choices.
    if (seed < 0) seed = random().Range(1, 1023);
    RoadRandom generator = RoadRandom::FromSeed(static_cast<std::uint32_t>(seed));
    objJobHolder = std::make_unique<ObjJobHolder>();

    engine::AllocationTracker& tracker = world().allocations();
    engine::JobSystem& jobs = world().jobs();
    const float L = container.GetWorldLength(0);
    nspline = container.MakeLocalNativeSpline(0, Allocator::TempJob, tracker);
    // At least two samples, so that every sample has a defined parameter.
    const int N = std::max(2, static_cast<int>(std::floor(L)) + 1);
    // This is about one sample per metre: a 12.4 m road gets 13, a 0.5 m road gets 2.
    cachePosQuats = NativeArray<PosQuat>(N, Allocator::TempJob, tracker);

    const RoadSystemConfig* systemConfig = rs ? rs->systemConfig.get() : nullptr;
    const bool shaping = systemConfig && systemConfig->allowShaping && !splineShapes.empty() &&
                         !splineShapes.front().shapeData.Empty();
    if (shaping) {
        const auto& data = splineShapes.front().shapeData;
        splineWidthArray = NativeArray<Vector3>(data.Count(), Allocator::TempJob, tracker);
        // A width key is packed as (index, x, y), the layout that FindShapeValue and the cache job
        // read.
        for (int i = 0; i < data.Count(); ++i) splineWidthArray[i] = {data[i].index, data[i].value.x, data[i].value.y};
    } else {
        // One element is allocated even without shaping, so the cache job has an array to view.
        splineWidthArray = NativeArray<Vector3>(1, Allocator::TempJob, tracker);
    }
    // Set before the first job is scheduled; from here on ProcessJobs and CancelJobs know that
    // there are jobs to wait for and buffers to free.
    inFlight_ = true;

    // The job writes into cachePosQuats through a span, so the array must stay allocated until
    // cacheHandle_ completes.
    CacheSplineJob cacheJob{nspline, splineWidthArray.AsReadOnly(), cachePosQuats.AsSpan()};
    cacheHandle_ = jobs.ScheduleParallelFor(N, 64, [cacheJob](int i) { cacheJob.Execute(i); });

    const RoadConfig::Entry& e = config->entries.front();
    const float s = e.size;
    float scale = 1, p = s;
    if (config->stretchToFit) {
        // Piece length is adjusted so that a whole number of pieces covers the road. With L = 95,
        // size 10 and no boost, u = 9.5001 rounds to 10, scale is 0.95001 and p is 9.5001. Ten
        // pieces then reach 95.001 m; the extra millimetre keeps rounding from leaving a sliver
        // that would start another piece.
        const float u = (L + 0.001f) / s + config->stretchToFitBoost;
        // Halves to even in the default rounding mode; a spline shorter than half a piece
        // still gets one piece rather than a division by zero.
        const float n = std::max(1.0f, std::nearbyint(u));
        scale = u / n;
        p = s * scale;
    }
    const int orient = static_cast<int>(config->orientation);
    const std::span<const PosQuat> cache = cachePosQuats.AsReadOnly();
    if (L > 0) {
        float cur = 0, remaining = L;
        // A length that is not positive would keep the loop from ending, so the walk then advances
        // by 1, while Bend still receives p itself.
        const float stepLength = p > 0 ? p : 1;
        while (remaining > 0) {
            // Both values are fractions of the road. Without stretching, a 25 m road with 10 m
            // pieces is laid at t = 0, 0.4 and 0.8 with range 0.4, and the remaining length runs
            // 25, 15, 5, so the last piece reaches past the end.
            const float t = cur / L, range = p / L;
            const SplineChoiceData* choice = ChoiceAt(t);
            std::shared_ptr<engine::Template> piece = choice && choice->roadTemplate ? choice->roadTemplate : e.templ;
            auto lay = [&](const std::shared_ptr<engine::Template>& templ) {
                if (templ) Bend(*templ, t, range, p, scale, orient, remaining, L, *objJobHolder, cache, cacheHandle_, generator, rs);
            };
            lay(piece);
            if (!choice) {
                for (const RoadConfig::Overlay* overlay : config->GetAllOverlays(e)) {
                    if (overlay->templates.empty() || !overlay->spawnFirstAsDefault) continue;
                    // Next advances the generator, whereas Bend only peeks at it. Each overlay
                    // that gets this far therefore changes the draw seen by what is laid
                    // afterwards, so adding or reordering overlays alters the layout even with the
                    // same seed.
                    if (generator.Next() < overlay->overlayChance) lay(overlay->templates.front());
                }
            } else {
                // An entry with its own template is laid without a draw, and one marked none lays
                // nothing. Otherwise the label is looked up in the config; the draw comes last in
                // the condition, so an unusable overlay does not advance the generator.
                for (const OverlayEntry& entry : choice->overlayEntries) {
                    if (entry.templ) {
                        lay(entry.templ);
                    } else if (!entry.none) {
                        const RoadConfig::Overlay* overlay = config->FindOverlay(e, entry.label);
                        if (overlay && !overlay->templates.empty() && overlay->spawnFirstAsDefault &&
                            generator.Next() < overlay->overlayChance)
                            lay(overlay->templates.front());
                    }
                }
            }
            remaining -= stepLength;
            cur += stepLength;
        }
    }

    if (!objJobHolder->entries.empty()) {
        ObjJobHolder& h = *objJobHolder;
        // The entries are copied only after the walk, because the vector may reallocate while
        // pieces are added and the job needs a fixed block to write to.
        h.jobEntries = NativeArray<ObjEntry>(std::span<const ObjEntry>(h.entries), Allocator::TempJob, tracker);
        h.objBendJob = ObjectSpawnJob{cache, p, orient, ConnectorScale(beginConnector), ConnectorScale(endConnector),
                                      h.jobEntries.AsSpan()};
        // The job is reached through a pointer into the heap-allocated holder, so objJobHolder
        // must not be reset before its handle completes. It waits for the cache job, whose samples
        // it reads.
        ObjectSpawnJob* job = &h.objBendJob;
        h.handle = jobs.Schedule([job] { job->Execute(); }, cacheHandle_);
    }
}

// Lays one template at one step of the walk. Either its linear rules are queued, or the whole
// piece is instantiated and each object in it is left alone, queued for placement, bent or
// removed. meshLength is the piece length after stretching; curLength is the road length still
// left at the start of the piece, not the distance already covered.
void Road::Bend(engine::Template& templ, float start, float range, float meshLength, float scale, int orient,
                float curLength, float totalLength, ObjJobHolder& holder, std::span<const PosQuat> posQuats,
                engine::JobHandle cacheSplineJob, const RoadRandom& random, RoadSystem* roadSystem) {
    engine::AllocationTracker& tracker = world().allocations();
    engine::Log& log = world().log();
    // 1. Evenly spaced objects, laid once per road from the first piece.
    std::vector<LinearObjectRules*> rules;
    CollectLinearRules(templ.root(), rules);
    if (!rules.empty()) {
        // A template with linear rules is used up in this block: later pieces ignore it, and the
        // first repeats only the objects that carry rules, without instantiating the template as a
        // piece.
        if (start > 0) return;
        for (LinearObjectRules* rule : rules) {
            // Written as a negated comparison so that NaN is refused along with short and negative
            // distances.
            if (!(rule->linearDistance > LinearObjectRules::kMinDistance)) {
                log.Error("LinearObjectRules on " + rule->sceneObject().path() + ": linearDistance " +
                          std::to_string(rule->linearDistance) + " must be above 0.001 m, no objects laid");
                continue;
            }
            auto h = std::make_unique<ObjectSpawnJobLinearHolder>();
            Vector3 offset = PreRotate(rule->transform().position(), orient);
            // Only the offset across the road is kept from the template; the position along it
            // comes from beginOffset and linearDistance.
            road_math::Set(offset, kAlongAxis, 0);
            h->job.linearDistance = rule->linearDistance;
            h->job.beginOffset = rule->beginOffset;
            h->job.spline = nspline;
            h->job.offset = offset;
            h->job.positions = engine::NativeList<Vector3>(32, Allocator::TempJob, tracker);
            h->job.quaternions = engine::NativeList<engine::Quaternion>(32, Allocator::TempJob, tracker);
            // This is a raw pointer into the template, from which ProcessJobs makes its copies, so
            // the template must outlive the build.
            h->templ = &rule->sceneObject();
            ObjSpawnJobLinear* job = &h->job;
            // Scheduled without a dependency on the cache job, because it is given the spline
            // itself and not the samples.
            h->handle = world().jobs().Schedule([job] { job->Execute(); });
            spawnLinearJobs.push_back(std::move(h));
        }
        return;
    }
    // 2.-3. The piece, at the origin, with its colliders off until the system turns them on.
    SetMeshCollidersEnabled(templ.root(), false);
    engine::SceneObject& instance = world().Instantiate(templ, Vector3::Zero(), engine::Quaternion::Identity());
    instance.SetTag(sceneObject().tag());
    instance.SetLayer(sceneObject().layer());
    SetHideFlags(&instance, roadSystem);
    children.push_back(instance.handle());

    // 4. Object by object.
    std::vector<engine::ObjectHandle> order;
    CollectSubtree(instance, order);
    RoadMeshCache& cache = world().system<RoadMeshCache>();
    for (const engine::ObjectHandle& handle : order) {
        engine::SceneObject* object = handle.Get();
        // Parents come before children in this list, so the children of an object that was
        // switched off earlier in the loop fail the hierarchy test here.
        if (!object || object->destroyed() || !object->activeInHierarchy()) continue;
        const BendRules* br = object->GetComponentInParent<BendRules>();
        auto* mf = object->GetComponent<engine::MeshFilter>();
        auto* mc = object->GetComponent<engine::MeshCollider>();
        // None leaves the object as the template has it. An object without rules is bent: null
        // passes ShouldSpawn and gets Clamp as its cull mode below.
        if (br && br->mode == BendRules::Mode::None) continue;
        if (br && br->mode != BendRules::Mode::Bend) {
            // Only direct children of the piece are placed. Deeper objects under the same rules
            // move along with their parent and would be moved twice if they had entries of their
            // own.
            if (object->transform().parent() != &instance.transform()) continue;
            if (!BendRules::ShouldSpawn(br, curLength, meshLength, totalLength, random)) {
                // A refused object is switched off, not destroyed as in the bending branch, and
                // its descendants drop out with it.
                object->SetActive(false);
                continue;
            }
            ObjEntry entry;
            entry.start = start;
            entry.range = range;
            entry.meshLength = meshLength;
            entry.bendRule = br->mode;
            entry.positionVariance = br->placeRules.positionVariance;
            entry.rotationVariance = br->placeRules.rotationVariance;
            entry.scaleVariance = br->placeRules.scaleVariant;
            entry.scaleUniform = br->placeRules.scaleUniform;
            entry.cullingMode = br->spawnRules.cullingMode;
            entry.position = object->transform().localPosition();
            entry.scale = {};
            // The two lists run in parallel: ProcessJobs applies entry i to transform i, so they
            // must grow together.
            holder.entries.push_back(entry);
            holder.transforms.push_back(&object->transform());
            continue;
        }
        // Cull also applies the requiredLeft limit to objects whose cap mode is not EndOnly. With
        // 10 m pieces and the default 0.25, an object on a piece with 2 m left is destroyed, and
        // with 3 m left it is bent.
        if (!BendRules::ShouldSpawn(br, curLength, meshLength, totalLength, random) ||
            (br && br->spawnRules.cullingMode == CullMode::Cull &&
             curLength < br->spawnRules.requiredLeft * meshLength)) {
            world().DestroyImmediate(*object);
            continue;
        }
        BendMeshData bd;
        bd.owner = object;
        bd.start = start;
        bd.range = range;
        bd.meshLength = meshLength;
        bd.scale = scale;
        bd.orient = orient;
        bd.posQuats = posQuats;
        bd.cacheSplineJob = cacheSplineJob;
        bd.cullMode = br ? br->spawnRules.cullingMode : CullMode::Clamp;
        bd.globalScaleBegin = ConnectorScale(beginConnector);
        bd.globalScaleEnd = ConnectorScale(endConnector);
        std::shared_ptr<const engine::Mesh> drawn = mf ? mf->sharedMesh : nullptr;
        // A collider without triangles of its own follows the drawn mesh.
        std::shared_ptr<const engine::Mesh> collider = mc ? (mc->mesh ? cache.MeshOf(mc->mesh) : drawn) : nullptr;
        if (drawn && collider) {
            // Pointer equality holds when the collider follows the drawn mesh, and one job then
            // serves both components. Otherwise each mesh gets its own job, and mf is cleared
            // before the second so that the collider's result does not replace the drawn mesh.
            if (drawn == collider) {
                bd.mf = mf;
                bd.mc = mc;
                bd.mesh = drawn;
                BendMesh(bd);
            } else {
                bd.mf = mf;
                bd.mesh = drawn;
                BendMesh(bd);
                bd.mf = nullptr;
                bd.mc = mc;
                bd.mesh = collider;
                BendMesh(bd);
            }
        } else if (drawn) {
            bd.mf = mf;
            bd.mesh = drawn;
            BendMesh(bd);
        } else if (collider) {
            bd.mc = mc;
            bd.mesh = collider;
            BendMesh(bd);
        }
    }
    // 5. From now on the piece's space is the container's, in which the cache is expressed.
    instance.transform().SetParent(&splineContainer->transform(), false);
    instance.transform().SetLocalPosition(Vector3::Zero());
    instance.transform().SetLocalRotation(engine::Quaternion::Identity());
}

// Queues the bending of one mesh for the components named in bd. The job works on its own copies
// of the cached vertex data, so one source mesh can be bent for many pieces at once. A mesh that
// isn't readable is logged and stays unbent.
void Road::BendMesh(const BendMeshData& bd) {
    if (!bd.mesh->isReadable) {
        world().log().Error("Mesh : " + bd.mesh->name + " is not set to read-write, cannot bend");
        return;
    }
    MeshCacheData& data = world().system<RoadMeshCache>().Get(bd.mesh);
    engine::AllocationTracker& tracker = world().allocations();
    auto h = std::make_unique<VertexJobHolder>();
    h->positions = NativeArray<Vector3>(data.vertices.AsReadOnly(), Allocator::TempJob, tracker);
    h->normals = NativeArray<Vector3>(data.normals.AsReadOnly(), Allocator::TempJob, tracker);
    h->tangents = NativeArray<engine::Vector4>(data.tangents.AsReadOnly(), Allocator::TempJob, tracker);
    h->bounds = NativeArray<engine::Bounds>(1, Allocator::TempJob, tracker);
    engine::Transform& t = bd.owner->transform();
    BendVertexJob& job = h->bendJob;
    // The matrices are taken while the instance still stands at the origin, so world space here is
    // the piece's own space. Bend must not parent the piece to the container before this, or the
    // container's transform would be mixed in.
    job.localToWorld = t.localToWorldMatrix();
    job.worldToLocal = t.worldToLocalMatrix();
    job.posQuats = bd.posQuats;
    job.start = bd.start;
    job.range = bd.range;
    job.meshLength = bd.meshLength;
    job.meshScale = bd.scale;
    job.orientation = bd.orient;
    job.allowRoll = allowRoll;
    job.cullingMode = bd.cullMode;
    job.globalScaleBegin = bd.globalScaleBegin;
    job.globalScaleEnd = bd.globalScaleEnd;
    job.localPos = t.localPosition();
    job.positions = h->positions.AsSpan();
    job.normals = h->normals.AsSpan();
    job.tangents = h->tangents.AsSpan();
    job.bounds = h->bounds.AsSpan();
    h->cacheData = &data;
    h->meshFilter = bd.mf;
    h->meshCollider = bd.mc;
    h->mesh = bd.mesh;
    // The job runs through a pointer into the holder. Moving the unique_ptr into bendJobs leaves
    // the holder where it is, so the address stays valid.
    const BendVertexJob* run = &h->bendJob;
    h->bendHandle = world().jobs().Schedule([run] { run->Execute(); }, bd.cacheSplineJob);
    bendJobs.push_back(std::move(h));
}

// Second half of a build: completes each group of jobs, applies its results and frees its holders.
// The shared buffers go last, since the jobs of these groups read from them.
void Road::ProcessJobs(RoadSystem* rs) {
    // Only a launched build is collected, and only once.
    if (!inFlight_) return;
    // 1. Placed objects.
    if (objJobHolder && !objJobHolder->entries.empty()) {
        ObjJobHolder& h = *objJobHolder;
        h.handle.Complete();
        for (std::size_t i = 0; i < h.entries.size(); ++i) {
            const ObjEntry& e = h.jobEntries[static_cast<int>(i)];
            engine::Transform* t = h.transforms[i];
            t->SetLocalPosition(e.position);
            Vector3 ls = t->localScale();
            // The computed scale is a relative offset: 0.1 turns a local scale of 2 into 2.2.
            t->SetLocalScale({ls.x * (1 + e.scale.x), ls.y * (1 + e.scale.y), ls.z * (1 + e.scale.z)});
            const engine::Quaternion q = e.quaternion;
            // An all-zero quaternion is not a rotation but the mark for an object that should not
            // appear. The linear objects below use the same mark, where it is tested before any
            // copy is made.
            if (q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0)
                t->sceneObject().SetActive(false);
            else
                t->SetLocalRotation(t->localRotation() * q);
        }
        h.jobEntries.Dispose();
    }
    objJobHolder.reset();
    // 2. Evenly spaced objects.
    for (auto& h : spawnLinearJobs) {
        h->handle.Complete();
        for (int i = 0; i < h->job.positions.Length(); ++i) {
            const engine::Quaternion q = h->job.quaternions[i];
            if (q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0) continue;
            engine::SceneObject& copy = world().CopyDormant(*h->templ);
            // The copy is parented while still dormant, so its components wake with their parent
            // in place.
            copy.transform().SetParent(&transform(), false);
            world().Awaken(copy);
            children.push_back(copy.handle());
            copy.transform().SetLocalPosition(h->job.positions[i]);
            copy.transform().SetLocalRotation(copy.transform().localRotation() * q);
            SetHideFlags(&copy, rs);
        }
        h->Dispose();
    }
    spawnLinearJobs.clear();
    // 3. Bent meshes.
    for (auto& h : bendJobs) {
        h->bendHandle.Complete();
        // Works on a copy, so the shared source mesh stays unbent for other users; triangles come
        // along with it and only the bent data is replaced.
        auto mesh = std::make_shared<engine::Mesh>(*h->mesh);
        // Finer versions of the source are not bent; the bent mesh is drawn at every level.
        mesh->detailLevels.clear();
        meshes.push_back(mesh);
        const int n = mesh->vertexCount();
        mesh->SetVertices(h->positions.AsReadOnly());
        // The one-element array that RoadMeshCache supplies for missing normals fails this test on
        // a mesh with more than one vertex. Tangents are checked likewise.
        if (h->normals.Length() == n) mesh->SetNormals(h->normals.AsReadOnly());
        if (h->tangents.Length() == n) mesh->SetTangents(h->tangents.AsReadOnly());
        mesh->SetBounds(h->bounds[0]);
        if (h->meshFilter) h->meshFilter->SetMesh(mesh);
        if (h->meshCollider) {
            auto physics = std::make_shared<engine::PhysicsMesh>();
            // Read back from the bent mesh, so this has to follow SetVertices.
            physics->vertices = mesh->vertices();
            physics->indices = mesh->triangles();
            h->meshCollider->SetMesh(std::move(physics));
        }
        h->Dispose();
    }
    bendJobs.clear();
    // 4.
    FreeBuildBuffers();
    inFlight_ = false;
    // 5. Material overrides.
    if (rs && rs->templateMaterial) {
        std::vector<RoadMaterialOverride*> overrides;
        // Runs after the linear objects were copied under this road, so overrides on those copies
        // are found as well.
        sceneObject().GetComponentsInChildren(overrides, true);
        for (RoadMaterialOverride* o : overrides) o->Override(rs->templateMaterial);
    }
}

void Road::FreeBuildBuffers() {
    // The cache job may still be running if the build queued nothing that depends on it, so it is
    // completed before its arrays go. Callers must have completed the dependent jobs already.
    cacheHandle_.Complete();
    cacheHandle_ = {};
    nspline.Dispose();
    cachePosQuats.Dispose();
    splineWidthArray.Dispose();
}

// Discards the results of a launched build. Pieces already instantiated stay in children, without
// their bent meshes, until the next CleanupMeshes.
void Road::CancelJobs() {
    // Whatever a build launched is waited for and freed, whether or not it bent any mesh.
    if (!inFlight_) return;
    for (auto& h : bendJobs) {
        h->bendHandle.Complete();
        h->Dispose();
    }
    for (auto& h : spawnLinearJobs) {
        h->handle.Complete();
        h->Dispose();
    }
    if (objJobHolder) {
        objJobHolder->handle.Complete();
        objJobHolder->jobEntries.Dispose();
        objJobHolder.reset();
    }
    // The holders are released only now, because the jobs completed above ran through pointers
    // into them.
    bendJobs.clear();
    spawnLinearJobs.clear();
    FreeBuildBuffers();
    inFlight_ = false;
}

// Running jobs point into memory this road owns, so they have to finish before it goes away.
void Road::OnDestroy() { CancelJobs(); }

}  // namespace rivlo
