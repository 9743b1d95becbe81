/*
 * Runs the life of a scene: it creates, copies, activates, steps and destroys objects and calls
 * their components' callbacks. New objects start dormant, and Awaken hands them to RefreshLive,
 * which creates and enables components and queues them for the start phase of a Tick. Tick then
 * walks sorted per-step lists that MergePending fills from the components added since the last
 * merge. Destruction goes through DestroyNow, which runs the callbacks and flags the objects,
 * while DestroyPending frees the memory later. The shared iterating_ counter holds back merging
 * and freeing during a walk, and destroyBatch_ puts off list cleaning until many objects are gone.
 */
#include "engine/scene/world.hpp"

#include <algorithm>
#include <unordered_map>

#include "engine/audio/audio_types.hpp"
#include "engine/gpu/gpu_device.hpp"
#include "engine/input/input.hpp"
#include "engine/jobs/allocator.hpp"
#include "engine/jobs/job_system.hpp"
#include "engine/render/model_file.hpp"
#include "engine/input/pointer_delivery.hpp"
#include "engine/scene/assets.hpp"
#include "engine/scene/isolated_steps.hpp"
#include "engine/scene/step_runs.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/type_registry.hpp"
#include "engine/scene/value_copy.hpp"
#include "engine/settings/quality_levels.hpp"
#include "engine/settings/stored_settings.hpp"

namespace engine {

// Members are built in their declaration order, so config_ is filled before random_, time_ and the
// services read it; settings has been moved from by then. Assets and SceneManager receive a world
// whose object lists are not constructed yet, because those are declared after them.
World::World(WorldSettings settings)
    : objectSlots_(std::make_shared<ObjectSlots>()),
      transformPool_(std::make_shared<TransformPool>()),
      config_(std::move(settings)),
      random_(config_.randomSeed),
      time_(config_.time),
      allocations_(std::make_unique<AllocationTracker>()),
      jobs_(std::make_unique<JobSystem>(config_.workerThreads)),
      gpu_(std::make_unique<GpuDevice>(config_.workerThreads)),
      input_(std::make_unique<Input>()),
      types_(std::make_unique<TypeRegistry>()),
      assets_(std::make_unique<Assets>(*this, config_.assetRoot)),
      scenes_(std::make_unique<SceneManager>(*this)),
      settings_(std::make_unique<StoredSettings>(
          config_.settingsFile.empty() ? StoredSettings::DefaultPath(config_.applicationName) : config_.settingsFile,
          log_)),
      quality_(std::make_unique<QualityLevels>(config_.qualityLevels, config_.defaultQualityLevel)) {
    RegisterEngineTypes(*types_);
    RegisterAudioAssetLoaders(*assets_);
    RegisterModelAssetLoaders(*assets_);
}

// The roots are copied because callbacks may change roots_ during the loop. Services are still up
// while OnDestroy runs; afterwards routines stop and jobs finish before the systems, the assets
// and finally the objects' memory go.
World::~World() {
    // Destroy callbacks run for everything still alive, children before the world's services.
    std::vector<SceneObject*> roots = roots_;
    ++destroyBatch_;
    for (SceneObject* r : roots) DestroyNow(*r);
    --destroyBatch_;
    ForgetDestroyedComponents();
    routines_.StopAll();
    jobs_->CompleteAll();
    systems_.clear();
    assets_.reset();
    objects_.clear();
}

// ---------------------------------------------------------------------------------------------
// Frame

bool World::RunsBefore(const Component* a, const Component* b) {
    // order_ is handed out once per component, so two different components never tie and the
    // merged order is fully determined. With equal execution orders, creation number 5 runs before
    // 9; a component with execution order -10 runs before both if theirs is 0.
    int oa = a->type().executionOrder, ob = b->type().executionOrder;
    return oa != ob ? oa < ob : a->order_ < b->order_;
}

bool World::HasStep(const Component& c, Step step) {
    // Any value other than kFixedStep and kFrame is answered as kAfterFrame, so a further step
    // needs its own case here.
    const TypeInfo& t = c.type();
    return step == kFixedStep ? t.hasFixedStep : step == kFrame ? t.hasFrame : t.hasAfterFrame;
}

// The raised iterating_ makes MergePending return early, so no entry shifts under the index.
// Components added by fn wait in pendingComponents_, and those destroyed become null in place. The
// flags are read just before each call, so a component disabled earlier in the same walk is
// skipped.
template <typename Fn>
void World::ForEachLive(Step step, Fn&& fn) {
    ++iterating_;
    const std::vector<Component*>& list = steps_[step];
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c && c->live_ && c->started_) fn(*c);
    }
    --iterating_;
}

// The order of phases is a contract with components and systems. A component that goes live after
// RunStartPhase stays in startQueue_ with started_ false, so ForEachLive passes over it until the
// next Tick has called its OnStart.
void World::Tick(float frameSeconds) {
    time_.BeginFrame(frameSeconds);
    routines_.SetClock(time_.frameCount(), time_.frameTimeMicros());

    input_->BeginFrame();
    scenes_->ApplyPendingSwap();
    DeliverPointerEvents(*this);
    for (auto& [t, s] : systems_) s->OnFrameBegin();

    RunStartPhase();
    RunFixedSteps();

    RunSteps(kFrame);
    routines_.ResumeReady(time_.frameCount(), time_.frameTimeMicros());

    for (auto& [t, s] : systems_) s->OnPoseConstraints();
    ForEachLive(kAfterFrame, [](Component& c) { c.OnAfterFrame(); });
    for (auto& [t, s] : systems_) s->OnCameraUpdate();

    // Deferred destruction comes after all steps and the camera update, so an object passed to
    // Destroy during OnFrame still exists for the rest of those phases.
    DestroyPending();
    scenes_->CompleteBackgroundLoads();
    gpu_->CompleteFrame();
    for (auto& [t, s] : systems_) s->OnFrameEnd();
    MergePending();
}

// The size is read again on each pass because OnStart may bring more components live; GoLive
// appends them and they start in this same phase. Holding iterating_ above zero also keeps
// DestroyPending from freeing objects while the queue is walked.
void World::RunStartPhase() {
    MergePending();
    ++iterating_;
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        if (!c) continue;
        // Cleared even when the component is no longer live, so that GoLive can queue it again
        // when it is next enabled.
        c->queuedForStart_ = false;
        if (c->live_ && !c->started_) {
            // Set before the callback: an OnStart that disables and re-enables its own component
            // must not queue it a second time.
            c->started_ = true;
            c->OnStart();
        }
    }
    startQueue_.clear();
    --iterating_;
    MergePending();
}

// May run no step or several in one frame; EndFixedSteps is called either way. Every system
// finishes OnSimulate before the first OnAfterSimulate, so the latter can rely on the whole
// simulation of that step.
void World::RunFixedSteps() {
    while (time_.NextFixedStep()) {
        RunSteps(kFixedStep);
        float dt = time_.fixedDeltaTime();
        for (auto& [t, s] : systems_) s->OnSimulate(dt);
        for (auto& [t, s] : systems_) s->OnAfterSimulate();
    }
    time_.EndFixedSteps();
}

// Closes the gaps left by destroyed components, then inserts the pending ones at their sorted
// places. Gaps must go first because RunsBefore dereferences both of its arguments. During a walk
// it does nothing and the pending list stays for a later merge.
void World::MergePending() {
    if (iterating_ > 0) return;
    for (int s = 0; s < kStepCount; ++s) {
        std::vector<Component*>& list = steps_[s];
        // The fixed and frame lists keep each component's IsolatedSteps beside it, looked up once.
        std::vector<IsolatedSteps*>* isolated = s == kAfterFrame ? nullptr : &isolated_[s];
        // Counts survivors and is also the next slot to write. For {A, null, C}, A stays at 0, the
        // null is skipped, C moves from 2 to 1, and the list is resized to 2.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i] == nullptr) continue;
            if (kept != i) {
                if (isolated) (*isolated)[kept] = (*isolated)[i];
                list[kept] = list[i];
            }
            ++kept;
        }
        list.resize(kept);
        if (isolated) isolated->resize(kept);
        for (Component* c : pendingComponents_) {
            if (!c || !HasStep(*c, static_cast<Step>(s))) continue;
            // Kept as an index because the same position serves both lists; they must stay
            // aligned, or a component would be paired with the IsolatedSteps of another.
            const auto at = std::upper_bound(list.begin(), list.end(), c, RunsBefore) - list.begin();
            list.insert(list.begin() + at, c);
            if (isolated) isolated->insert(isolated->begin() + at, dynamic_cast<IsolatedSteps*>(c));
        }
    }
    pendingComponents_.clear();
}

// ---------------------------------------------------------------------------------------------
// Objects

SceneObject& World::NewDormantObject(std::string name, Template* owner) {
    // With an owner, the template makes the object and neither objects_ nor nextObjectId_ is
    // touched here. Otherwise the reference stays valid as objects_ grows, since the vector holds
    // pointers to the objects.
    if (owner) return owner->CreateObject(std::move(name));
    objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
    NoteStructureChanged();
    SceneObject& o = *objects_.back();
    o.id_ = nextObjectId_++;
    return o;
}

// The object gets its place before Awaken, because RefreshLive derives its active state from the
// parent: under an inactive parent it comes out inactive.
SceneObject& World::CreateObject(std::string name, Transform* parent) {
    SceneObject& o = NewDormantObject(std::move(name), nullptr);
    if (parent)
        o.transform().SetParent(parent, false);
    else
        AttachRoot(o);
    Awaken(o);
    return o;
}

// A repeated call for a listed root changes nothing. An index that is negative or beyond the size
// appends: with three roots, 0 puts the object first, while 3 and 4 both put it last.
void World::AttachRoot(SceneObject& object, int index) {
    if (object.root_) return;
    NoteStructureChanged();
    // Must precede setting root_. A root detached in a destroy batch is still listed, and turning
    // its flag back on first would keep the stale entry beside the new one.
    CompactRoots();
    object.root_ = true;
    if (index < 0 || index > static_cast<int>(roots_.size()))
        roots_.push_back(&object);
    else
        roots_.insert(roots_.begin() + index, &object);
}

void World::DetachRoot(SceneObject& object) {
    NoteStructureChanged();
    if (!object.root_) return;
    object.root_ = false;
    // Unloading a scene of many roots detaches them all: inside a destroy batch the list is
    // compacted once at the end, so that the unload stays linear.
    if (destroyBatch_ > 0) {
        rootsToCompact_ = true;
        return;
    }
    roots_.erase(std::remove(roots_.begin(), roots_.end(), &object), roots_.end());
}

// Relies on DetachRoot having cleared root_ on each entry to drop, so one pass removes them all
// and keeps the order of the rest.
void World::CompactRoots() {
    if (!rootsToCompact_) return;
    rootsToCompact_ = false;
    std::erase_if(roots_, [](const SceneObject* o) { return !o->root_; });
}

// Appends without clearing out, so callers can gather several trees into one list. Parents come
// before their children.
void World::CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out) const {
    out.push_back(&root);
    for (Transform* c : root.transform().children()) CollectSubtree(c->sceneObject(), out);
}

// The whole list is gathered before the first call, so fn may create or reparent objects without
// disturbing the walk; objects it creates are not visited. Activity is tested at each object's
// turn, not when the list is built.
void World::ForEachObject(const std::function<void(SceneObject&)>& fn, bool includeInactive) const {
    std::vector<SceneObject*> all;
    for (SceneObject* r : roots_) CollectSubtree(*r, all);
    for (SceneObject* o : all)
        if (includeInactive || o->activeInHierarchy()) fn(*o);
}

// Counts by walking the list, because objects_ also holds destroyed objects awaiting the sweep and
// dormant copies. An object only queued by Destroy still counts.
std::size_t World::objectCount() const {
    std::size_t n = 0;
    for (auto& o : objects_) n += (o && !o->destroyed_ && !o->dormant_) ? 1 : 0;
    return n;
}

SceneObject* World::FindWithTag(std::string_view tag) const {
    std::vector<SceneObject*> all;
    for (SceneObject* r : roots_) CollectSubtree(*r, all);
    for (SceneObject* o : all)
        if (o->activeInHierarchy() && !o->pendingDestroy_ && o->tag() == tag) return o;
    return nullptr;
}

// For "A/B/C" the root must be named "A" and "B/C" is looked up below it. Root names may repeat:
// if one "A" lacks the rest, the next "A" is tried. Inactive objects are found too.
SceneObject* World::Find(std::string_view path) const {
    std::size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (SceneObject* r : roots_) {
        if (r->name() != first || r->destroyed_) continue;
        if (slash == std::string_view::npos) return r;
        if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->sceneObject();
    }
    return nullptr;
}

// Searches objects_ rather than the hierarchy, so dormant objects are found as well; the cost
// grows with the number of objects.
SceneObject* World::FindById(std::uint64_t id) const {
    for (auto& o : objects_)
        if (o && o->id_ == id && !o->destroyed_) return o.get();
    return nullptr;
}

// Climbs to the root first, because UnloadSceneObjects looks only at the root's flag when it
// decides what to keep.
void World::KeepAcrossLoads(SceneObject& object) {
    SceneObject& root = object.transform().root().sceneObject();
    std::vector<SceneObject*> all;
    CollectSubtree(root, all);
    for (SceneObject* o : all) o->persistent_ = true;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void World::OnComponentAdded(Component& c) {
    // The component is numbered and queued for the step lists even when its object is dormant or
    // inactive; in that case OnCreate waits until RefreshLive finds the object active.
    NoteStructureChanged();
    c.order_ = nextComponentOrder_++;
    pendingComponents_.push_back(&c);
    SceneObject& o = c.sceneObject();
    if (o.dormant_ || !o.activeInHierarchy_) return;
    // Added to a live, active object: created now.
    c.created_ = true;
    c.OnCreate();
    // Leaves OnEnable and the start queue to the common path, which rereads the flags in case
    // OnCreate disabled the component or deactivated its object.
    RefreshLive(o);
}

// Queues for OnStart once in a component's life; queuedForStart_ prevents a duplicate entry when
// it is toggled before its start. live_ is set before OnEnable, so a callback that disables the
// component again goes through GoDead properly.
void World::GoLive(Component& c) {
    NoteStructureChanged();
    c.live_ = true;
    if (!c.started_ && !c.queuedForStart_) {
        c.queuedForStart_ = true;
        startQueue_.push_back(&c);
    }
    c.OnEnable();
}

// live_ drops before the callback so that a nested refresh sees the component as dead and does not
// call OnDisable again. An entry in startQueue_ may remain; RunStartPhase checks live_.
void World::GoDead(Component& c) {
    NoteStructureChanged();
    c.live_ = false;
    c.OnDisable();
}

// Each list sits behind its own pointer, so a reference held at an outer level survives when lists
// grows for a deeper one. Clearing keeps the capacity for reuse.
std::vector<SceneObject*>& AcquireScratch(std::vector<std::unique_ptr<std::vector<SceneObject*>>>& lists,
                                          std::size_t depth) {
    while (lists.size() <= depth) lists.push_back(std::make_unique<std::vector<SceneObject*>>());
    lists[depth]->clear();
    return *lists[depth];
}

// The post-increment passes the old depth: the outermost user gets list 0, one nested in its
// callbacks gets list 1. Instances must end in reverse order of creation, as scoped locals do.
World::ScratchList::ScratchList(World& w) : world(w), list(AcquireScratch(w.scratchLists_, w.scratchDepth_++)) {}
World::ScratchList::~ScratchList() { --world.scratchDepth_; }

// Brings a subtree's components in line with the active and enabled flags, calling back only where
// a state changes. It visits every descendant, even below an object whose own state stayed the
// same.
void World::RefreshLive(SceneObject& root) {
    if (root.dormant_ || root.isTemplate()) return;
    NoteStructureChanged();
    // Depth first, reading each object's children only after its callbacks ran: a creation
    // callback may add objects under a descendant that is about to become active.
    ScratchList scratch(*this);
    std::vector<SceneObject*>& pending = scratch.list;
    pending.push_back(&root);
    while (!pending.empty()) {
        SceneObject* o = pending.back();
        pending.pop_back();
        if (o->destroyed_ || o->dormant_) continue;
        const Transform* p = o->transform().parent();
        // The parent was handled earlier, so its flag is already current. A child with activeSelf_
        // true under an inactive parent becomes inactive.
        bool active = o->activeSelf_ && (!p || p->sceneObject().activeInHierarchy_);
        if (active != o->activeInHierarchy_) {
            // Routines stop when the object turns inactive; disabling a single component goes
            // through GoDead, which leaves its routines running.
            o->activeInHierarchy_ = active;
            if (!active)
                for (auto& c : o->components_) routines_.StopOwner(c.get());
        }
        // Index loop: callbacks may add components to this object.
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.destroyed_) continue;
            if (o->activeInHierarchy_ && !c.created_) {
                // Marked before the call, so that a refresh started from inside OnCreate does not
                // create the component twice.
                c.created_ = true;
                c.OnCreate();
            }
            // Worked out after OnCreate because that callback may have disabled or destroyed the
            // component or deactivated the object.
            bool live = c.created_ && c.enabled_ && o->activeInHierarchy_ && !c.destroyed_;
            if (live && !c.live_)
                GoLive(c);
            else if (!live && c.live_)
                GoDead(c);
        }
        const auto& children = o->transform().children();
        // Pushed in reverse because the stack pops from the end: for children A and B, B goes in
        // first, so A and its whole subtree are handled before B.
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(&(*it)->sceneObject());
    }
}

void World::SetObjectActive(SceneObject& object, bool active) {
    if (object.activeSelf_ == active) return;
    NoteStructureChanged();
    object.activeSelf_ = active;
    RefreshLive(object);
}

// The flag is stored in every case, but callbacks run only for a created component on an awake
// object. One not yet created picks the flag up when RefreshLive first creates it.
void World::SetComponentEnabled(Component& c, bool enabled) {
    if (c.enabled_ == enabled) return;
    NoteStructureChanged();
    c.enabled_ = enabled;
    SceneObject& o = c.sceneObject();
    if (o.dormant_ || o.isTemplate() || c.destroyed_) return;
    bool live = c.created_ && c.enabled_ && o.activeInHierarchy_;
    if (live && !c.live_)
        GoLive(c);
    else if (!live && c.live_)
        GoDead(c);
}

// The whole subtree loses its dormant mark before any callback runs, since RefreshLive skips
// dormant objects and an early callback may already act on a descendant.
void World::Awaken(SceneObject& root) {
    ScratchList scratch(*this);
    std::vector<SceneObject*>& subtree = scratch.list;
    CollectSubtree(root, subtree);
    for (SceneObject* o : subtree) o->dormant_ = false;
    NoteStructureChanged();
    RefreshLive(root);
}

// Only flags and queues; callbacks run later in DestroyPending. The flag keeps an object from
// being queued twice.
void World::Destroy(SceneObject& object) {
    if (object.isTemplate() || object.pendingDestroy_ || object.destroyed_) return;
    NoteStructureChanged();
    object.pendingDestroy_ = true;
    destroyQueue_.push_back(&object);
}

// The same component may be queued twice before the frame ends; DestroyPending then skips the
// second entry by its destroyed_ flag.
void World::Destroy(Component& component) {
    if (component.destroyed_) return;
    componentDestroyQueue_.push_back(&component);
}

void World::DestroyImmediate(SceneObject& object) { DestroyNow(object); }

// Runs the callbacks and unlinks the subtree at once but frees nothing: the objects stay in
// objects_ until DestroyPending sweeps them. Every OnDisable in the subtree comes before the first
// OnDestroy.
void World::DestroyNow(SceneObject& object) {
    if (object.destroyed_ || object.isTemplate()) return;
    NoteStructureChanged();
    ScratchList scratch(*this);
    std::vector<SceneObject*>& subtree = scratch.list;
    CollectSubtree(object, subtree);
    // Disable callbacks first (hierarchy order), then destroy callbacks.
    for (SceneObject* o : subtree)
        for (auto& c : o->components_)
            if (c->live_) GoDead(*c);
    for (SceneObject* o : subtree) {
        o->activeInHierarchy_ = false;
        for (auto& c : o->components_) {
            routines_.StopOwner(c.get());
            // A component that was never created, because its object was never active, goes
            // without an OnDestroy.
            if (c->created_ && !c->destroyed_) c->OnDestroy();
            c->destroyed_ = true;
        }
    }
    // Only the top of the subtree is unlinked; the links among its descendants stay as they are
    // until the memory is freed.
    if (Transform* p = object.transform().parent()) {
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &object.transform()), sib.end());
        object.transform().parent_ = nullptr;
        object.transform().MarkChanged();
    } else {
        DetachRoot(object);
    }
    destroyedInObjects_ += subtree.size();
    for (SceneObject* o : subtree) {
        o->destroyed_ = true;
        o->slots_->Release(o->slot_);
    }
    // Whoever opens a destroy batch has to call ForgetDestroyedComponents after closing it,
    // because this step is skipped inside.
    if (destroyBatch_ == 0) ForgetDestroyedComponents();
}

// Entries become null instead of being erased, so index loops over these lists keep their
// positions; MergePending closes the gaps in the step lists.
void World::ForgetDestroyedComponents() {
    // One pass whatever was destroyed: the components' memory lives until the frame-end sweep.
    const auto forget = [](std::vector<Component*>& list) {
        for (Component*& c : list)
            if (c != nullptr && c->destroyed_) c = nullptr;
    };
    for (std::vector<Component*>& list : steps_) forget(list);
    forget(pendingComponents_);
    forget(startQueue_);
    CompactRoots();
}

void World::DestroyPending() {
    // Components first, then objects; destruction callbacks may queue more.
    for (std::size_t i = 0; i < componentDestroyQueue_.size(); ++i) {
        Component* c = componentDestroyQueue_[i];
        if (c->destroyed_) continue;
        NoteStructureChanged();
        if (c->live_) GoDead(*c);
        routines_.StopOwner(c);
        if (c->created_) c->OnDestroy();
        c->destroyed_ = true;
    }
    // Read before the queue is cleared, because the decision to clean the frame lists comes after
    // the objects are gone.
    const bool destroyedComponents = !componentDestroyQueue_.empty();
    componentDestroyQueue_.clear();
    ++destroyBatch_;
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i) DestroyNow(*destroyQueue_[i]);
    --destroyBatch_;
    if (destroyedComponents || !destroyQueue_.empty()) ForgetDestroyedComponents();
    // The queue and the frame lists give up their raw pointers before the sweep below frees the
    // objects. During a walk the sweep is put off and destroyedInObjects_ keeps its count, so a
    // later call does it.
    destroyQueue_.clear();
    // Most frames destroy nothing: the object list is only swept when something was destroyed.
    if (iterating_ == 0 && destroyedInObjects_ > 0) {
        destroyedInObjects_ = 0;
        objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                      [](const std::unique_ptr<SceneObject>& o) { return o->destroyed_; }),
                       objects_.end());
    }
}

// Systems hear of the unload while the objects still exist. The closing DestroyPending also
// handles whatever the callbacks queued and, outside a walk, frees the memory at once.
void World::UnloadSceneObjects() {
    for (auto& [t, s] : systems_) s->OnSceneUnload();
    std::vector<SceneObject*> roots = roots_;
    ++destroyBatch_;
    for (SceneObject* r : roots)
        if (!r->persistent_) DestroyNow(*r);
    --destroyBatch_;
    ForgetDestroyedComponents();
    DestroyPending();
}

// The index loop allows OnCollision to add components, and live_ is read at each turn, so one
// disabled by an earlier callback gets no call.
void World::DeliverCollision(SceneObject& object, const Collision& collision) {
    if (object.destroyed_) return;
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.live_) c.OnCollision(collision);
    }
}

// ---------------------------------------------------------------------------------------------
// Copies

SceneObject& World::CopyTree(const SceneObject& source, Template* owner) {
    // Works in two passes: first all objects and components are created and recorded in map, then
    // the fields are copied. A field on the root may refer to a child's component, whose copy does
    // not exist until the first pass is over.
    CloneMap map;
    std::vector<std::pair<const Component*, Component*>> pairs;
    std::function<SceneObject&(const SceneObject&, SceneObject*)> copy = [&](const SceneObject& src,
                                                                             SceneObject* parent) -> SceneObject& {
        SceneObject& dst = NewDormantObject(src.name(), owner);
        dst.SetTag(src.tag());
        dst.SetLayer(src.layer());
        // Written directly, as enabled_ is below, so that copying starts no refresh; the flags
        // take effect when Awaken runs.
        dst.activeSelf_ = src.activeSelf_;
        dst.hideFlags_ = src.hideFlags_;
        if (parent) dst.transform().SetParent(&parent->transform(), false);
        dst.transform().SetLocalPosition(src.transform().localPosition());
        dst.transform().SetLocalRotation(src.transform().localRotation());
        dst.transform().SetLocalScale(src.transform().localScale());
        map.objects[&src] = &dst;
        for (auto& c : src.components_) {
            if (c->destroyed_) continue;
            const TypeInfo& type = c->type();
            // A type without a create function is logged and left out, while its object, the other
            // components and the children are still copied.
            if (!type.create) {
                log_.Error("cannot copy component " + type.name + " of " + src.path() + ": it has no default constructor");
                continue;
            }
            Component& nc = dst.AddComponent(type.create(), type);
            nc.enabled_ = c->enabled_;
            map.components[c.get()] = &nc;
            pairs.emplace_back(c.get(), &nc);
        }
        for (Transform* child : src.transform().children()) copy(child->sceneObject(), &dst);
        return dst;
    };
    SceneObject& root = copy(source, nullptr);
    for (auto [src, dst] : pairs) CopyComponentFields(*src, *dst, map);
    return root;
}

// The copy joins the roots before Awaken, so creation callbacks already see it in its place.
SceneObject& World::Instantiate(const Template& tpl) {
    SceneObject& root = CopyTree(tpl.root(), nullptr);
    AttachRoot(root);
    Awaken(root);
    return root;
}

SceneObject& World::Instantiate(const Template& tpl, Transform& parent) {
    SceneObject& root = CopyTree(tpl.root(), nullptr);
    root.transform().SetParent(&parent, false);
    Awaken(root);
    return root;
}

SceneObject& World::Instantiate(const Template& tpl, Vector3 position, Quaternion rotation, Transform* parent) {
    SceneObject& root = CopyTree(tpl.root(), nullptr);
    if (parent)
        root.transform().SetParent(parent, false);
    else
        AttachRoot(root);
    // Set after parenting because the pose is in world space: under an unrotated, unscaled parent
    // at x = 10, a position of x = 12 gives a local x of 2.
    root.transform().SetPositionAndRotation(position, rotation);
    Awaken(root);
    return root;
}

// The copy goes to the end of the roots or of the parent's children, not directly after the
// original. Its callbacks run only in Awaken, once fields, parent and pose are set.
SceneObject& World::Clone(const SceneObject& original) {
    SceneObject& root = CopyTree(original, nullptr);
    Transform* parent = original.transform().parent();
    if (parent)
        root.transform().SetParent(parent, false);
    else
        AttachRoot(root);
    root.transform().SetPositionAndRotation(original.transform().position(), original.transform().rotation());
    Awaken(root);
    return root;
}

}  // namespace engine
