#pragma once
// The world owns the loaded scene, the persistent objects and the engine services, and runs
// the frame:
//   1. input delivery and a pending scene swap; systems' OnFrameBegin
//   2. OnStart of every live component that has not started
//   3. fixed steps while the accumulated time allows: OnFixedStep, systems simulate, contacts
//   4. OnFrame of every live component, then routines
//   5. pose constraints, OnAfterFrame, the camera update
//   6. deferred destruction, scene-load completion, readback completion (the GPU device
//      completes its frame), systems' OnFrameEnd
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/load_limits.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world_system.hpp"

namespace engine {

class Input;
class TypeRegistry;
class Assets;
class SceneManager;
class StoredSettings;
class QualityLevels;
class Template;
class JobSystem;
class AllocationTracker;
class GpuDevice;
class IsolatedSteps;
struct StepRuns;

struct WorldSettings {
    TimeSettings time;
    std::uint64_t randomSeed = 1;
    std::filesystem::path assetRoot = ".";              // scene, template and asset paths are relative to it
    std::filesystem::path settingsFile;                 // empty: <XDG data home>/<applicationName>/settings.json
    std::string applicationName = "rivlo";
    std::vector<std::string> qualityLevels = {"Low", "Medium", "High"};
    int defaultQualityLevel = 2;
    int workerThreads = 0;                              // parallel work: 0 uses every core
    LoadLimits limits;                                  // what files read from outside may ask for
    bool strictValues = false;                          // nonsense values in files: errors, not warnings
};

class World {
public:
    explicit World(WorldSettings settings = {});
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    void Tick(float frameSeconds);

    // A new active object at the origin, at the end of the roots or of `parent`'s children.
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Deep copies of a template; creation callbacks run inside the call.
    SceneObject& Instantiate(const Template& tpl);                       // its own pose, no parent
    SceneObject& Instantiate(const Template& tpl, Transform& parent);    // its local pose under parent
    SceneObject& Instantiate(const Template& tpl, Vector3 position, Quaternion rotation,
                             Transform* parent = nullptr);               // at a world pose
    // A copy of a live object (and its subtree), placed beside it.
    SceneObject& Clone(const SceneObject& original);

    // Destroyed at the end of the frame (children too).
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    void DestroyImmediate(SceneObject& object);
    // Keeps a root object (and its subtree) across scene loads.
    void KeepAcrossLoads(SceneObject& object);

    const std::vector<SceneObject*>& roots() const { return roots_; }
    // Depth-first, parents before children, siblings in order; templates are not visited.
    void ForEachObject(const std::function<void(SceneObject&)>& fn, bool includeInactive = true) const;
    // The first active object with that tag, or null (also for unknown tags).
    SceneObject* FindWithTag(std::string_view tag) const;
    // An object by its path of names from the root joined by '/'.
    SceneObject* Find(std::string_view path) const;
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <typename T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;

    Log& log() { return log_; }
    Random& random() { return random_; }
    Time& time() { return time_; }
    Input& input() { return *input_; }
    RoutineScheduler& routines() { return routines_; }
    JobSystem& jobs() { return *jobs_; }
    // The GPU stand-in of this world (as many threads as workerThreads); its readbacks are
    // delivered at the end of every frame.
    GpuDevice& gpu() { return *gpu_; }
    AllocationTracker& allocations() { return *allocations_; }
    TypeRegistry& types() { return *types_; }
    Assets& assets() { return *assets_; }
    SceneManager& scenes() { return *scenes_; }
    StoredSettings& settings() { return *settings_; }
    QualityLevels& quality() { return *quality_; }
    const WorldSettings& config() const { return config_; }

    template <typename S>
    S& system();
    template <typename S>
    S* findSystem() const;

    // Objects alive in the world (not templates, not yet destroyed).
    std::size_t objectCount() const;

    // Grows whenever the shape of the live world may have changed: objects created, copied,
    // awakened or destroyed, reparented or reordered among their siblings, activated or
    // deactivated, put on another layer, components added, enabled, disabled, going live or
    // dead, destroyed. Moving or turning a transform leaves it alone. Anything caching a view
    // of the hierarchy (the components found below an object, the order of a subtree) keeps
    // the version it built the view at and rebuilds only when this differs.
    std::uint64_t structureVersion() const { return structureVersion_; }
    // Runs of components' steps that went hierarchy by hierarchy on the job system since the
    // world began (see isolated_steps.hpp).
    std::uint64_t parallelStepRuns() const { return parallelStepRuns_; }
    // For engine code that changes the hierarchy without going through the world's calls.
    void NoteStructureChanged() { ++structureVersion_; }

    // Engine internals used by the scene loader, templates and tools.
    SceneObject& NewDormantObject(std::string name, Template* owner);
    void AttachRoot(SceneObject& object, int index = -1);
    void DetachRoot(SceneObject& object);
    void Awaken(SceneObject& root);  // makes a dormant subtree live and runs its callbacks
    // A dormant deep copy of a tree (into a template when `owner` is given); nothing runs.
    SceneObject& CopyDormant(const SceneObject& source, Template* owner = nullptr) { return CopyTree(source, owner); }
    void DestroyNow(SceneObject& object);
    void OnComponentAdded(Component& c);
    void RefreshLive(SceneObject& object);
    void SetComponentEnabled(Component& c, bool enabled);
    void SetObjectActive(SceneObject& object, bool active);
    // Scene loads: drop every non-persistent root.
    void UnloadSceneObjects();
    // Runs OnCollision of every live component of the object.
    void DeliverCollision(SceneObject& object, const Collision& collision);
    SceneObject* FindById(std::uint64_t id) const;
    // The slots behind the handles of this world's objects and of its templates' objects.
    ObjectSlots& objectSlots() { return *objectSlots_; }
    const std::shared_ptr<ObjectSlots>& sharedObjectSlots() const { return objectSlots_; }
    // Where the transforms of this world's objects and of its templates' objects live.
    TransformPool& transformPool() { return *transformPool_; }
    const std::shared_ptr<TransformPool>& sharedTransformPool() const { return transformPool_; }

private:
    void RunStartPhase();
    void RunFixedSteps();
    // The per-step lists: each holds, in frame order, the components whose type has that step.
    enum Step { kFixedStep, kFrame, kAfterFrame, kStepCount };
    static bool HasStep(const Component& c, Step step);
    template <typename Fn>
    void ForEachLive(Step step, Fn&& fn);
    // A fixed or frame step over its list: runs of components offering IsolatedSteps go by
    // hierarchy on the job system where they prove themselves isolated (world_step_runs.cpp).
    void RunSteps(Step step);
    void RunIsolatedRun(Step step, std::size_t begin, std::size_t end);
    void RunByHierarchy(Step step, std::size_t begin);
    static bool Runnable(const Component* c);
    static void CallStep(Component& c, Step step);
    void MergePending();
    // Frame order: execution order, then creation sequence. Never the components' addresses,
    // which follow the allocator and would change the order from one run to another.
    static bool RunsBefore(const Component* a, const Component* b);
    void DestroyPending();
    // Clears destroyed components out of the frame lists (and detached roots out of theirs). Destroying many objects at once
    // (unloads, the world's end) does it once, after the last, inside a destroy batch.
    void ForgetDestroyedComponents();
    void CompactRoots();  // drops roots detached inside a destroy batch
    void CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out) const;
    void GoLive(Component& c);
    void GoDead(Component& c);
    SceneObject& CopyTree(const SceneObject& source, Template* owner);

    // Subtree lists reused across activations, one per nesting level: callbacks run while a
    // list is walked may activate other objects.
    struct ScratchList {
        explicit ScratchList(World& w);
        ~ScratchList();
        ScratchList(const ScratchList&) = delete;
        ScratchList& operator=(const ScratchList&) = delete;
        World& world;
        std::vector<SceneObject*>& list;
    };
    std::vector<std::unique_ptr<std::vector<SceneObject*>>> scratchLists_;
    std::size_t scratchDepth_ = 0;

    // Declared before the objects, services and templates, so that it outlives them here;
    // templates that outlive the world keep the table with them.
    std::shared_ptr<ObjectSlots> objectSlots_;
    std::shared_ptr<TransformPool> transformPool_;
    WorldSettings config_;
    Log log_;
    Random random_;
    Time time_;
    RoutineScheduler routines_;
    std::unique_ptr<AllocationTracker> allocations_;
    std::unique_ptr<JobSystem> jobs_;
    std::unique_ptr<GpuDevice> gpu_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<TypeRegistry> types_;
    std::unique_ptr<Assets> assets_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<StoredSettings> settings_;
    std::unique_ptr<QualityLevels> quality_;

    std::vector<std::unique_ptr<SceneObject>> objects_;  // every live or dormant world object
    int destroyBatch_ = 0;
    bool rootsToCompact_ = false;  // roots detached inside a destroy batch, still listed
    std::size_t destroyedInObjects_ = 0;  // destroyed objects still in objects_, freed at the frame end
    std::vector<SceneObject*> roots_;
    std::vector<Component*> steps_[kStepCount];  // live-capable components, sorted by (order, creation)
    std::vector<IsolatedSteps*> isolated_[kStepCount];  // beside steps_: the component's IsolatedSteps, or null
    std::unique_ptr<StepRuns> stepRuns_;                // scratch of the parallel runs
    std::vector<Component*> pendingComponents_; // added since the last merge
    std::vector<Component*> startQueue_;        // in creation order
    std::vector<SceneObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<std::pair<std::type_index, std::unique_ptr<WorldSystem>>> systems_;
    std::uint64_t nextObjectId_ = 1;
    std::uint64_t nextComponentOrder_ = 1;
    std::uint64_t structureVersion_ = 0;
    std::uint64_t parallelStepRuns_ = 0;
    int iterating_ = 0;
};

template <typename S>
S& World::system() {
    if (S* s = findSystem<S>()) return *s;
    systems_.emplace_back(typeid(S), std::make_unique<S>(*this));
    return static_cast<S&>(*systems_.back().second);
}

template <typename S>
S* World::findSystem() const {
    for (auto& [t, s] : systems_)
        if (t == typeid(S)) return static_cast<S*>(s.get());
    return nullptr;
}

template <typename T>
T* World::FindObjectOfType(bool includeInactive) const {
    for (SceneObject* r : roots_)
        if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <typename T>
void World::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
    for (SceneObject* r : roots_) r->GetComponentsInChildren<T>(out, includeInactive);
}

}  // namespace engine
