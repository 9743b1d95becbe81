/*
 * Keeps one ambience manager per world and drives the registered areas from it, once a frame, with
 * the listener's position. The area list, the audio source pool, the release list and the ambient
 * level sit in a per-world Shared record, so the static functions work without a manager. A source
 * goes from the pool to a caller, then to the release list, and back to the pool in the first
 * frame that finds it neither playing nor paused. That return happens in OnFrame, so without a
 * live manager released sources are not reused.
 */
#include "ambiance/ambiance_mgr.hpp"

#include <algorithm>
#include <cmath>

#include "ambiance/ambient_area.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/camera/camera.hpp"
#include "engine/core/mathf.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"

namespace rivlo {

namespace {
// Areas and sources a world holds before the lists grow.
constexpr std::size_t kExpectedAreas = 64;
constexpr std::size_t kExpectedSources = 64;
}  // namespace

AmbianceMgr::Shared& AmbianceMgr::shared(engine::World& world) {
    Shared& s = world.system<Shared>();
    // Zero capacity marks the first use: after the reserve it stays at 64 or more, so this runs
    // once per world.
    if (s.ambientAreas.capacity() == 0) {
        s.ambientAreas.reserve(kExpectedAreas);
        s.audioSourcePool.reserve(kExpectedSources);
        s.releaseSourceList.reserve(kExpectedSources);
    }
    return s;
}

// --- class level ---------------------------------------------------------------------------

engine::SceneObject& AmbianceMgr::CreateHiddenObject(engine::World& world, const char* name) {
    engine::SceneObject& o = world.CreateObject(name);
    o.SetHideFlags(engine::HideFlags::HiddenNeverSaved);
    // Pooled sources sit on this object, so it must survive a scene load or the pool would hold
    // dangling pointers.
    world.KeepAcrossLoads(o);
    return o;
}

void AmbianceMgr::EnsureExists(engine::World& world) {
    if (Exists(world)) return;
    engine::SceneObject& o = world.CreateObject("MusicManager");
    o.AddComponent<AmbianceMgr>();  // registers itself
}

bool AmbianceMgr::Exists(engine::World& world) { return shared(world)._instance != nullptr; }

AmbianceMgr& AmbianceMgr::Instance(engine::World& world) {
    EnsureExists(world);
    // Relies on AddComponent running OnCreate before it returns, as that is what sets _instance.
    return *shared(world)._instance;
}

void AmbianceMgr::RegisterArea(AmbientArea& a) {
    std::vector<AmbientArea*>& areas = shared(a.world()).ambientAreas;
    // A second entry would update the area twice a frame.
    if (std::find(areas.begin(), areas.end(), &a) == areas.end()) areas.push_back(&a);
}

void AmbianceMgr::UnregisterArea(AmbientArea& a) {
    std::vector<AmbientArea*>& areas = shared(a.world()).ambientAreas;
    areas.erase(std::remove(areas.begin(), areas.end(), &a), areas.end());
}

// With autorelease the caller must start the source before the next OnFrame, or Recycle takes it
// for finished and pools it. Without it the caller keeps the source until ReleaseAudioSource. The
// settings below are applied only on creation; a reused source gets just a new clip.
engine::AudioSource& AmbianceMgr::GetAudioSource(engine::World& world, std::shared_ptr<engine::AudioClip> c,
                                                 bool autorelease) {
    Shared& s = shared(world);
    engine::AudioSource* src = TakeFromPool(s.audioSourcePool);
    if (!src) {
        engine::SceneObject* holder = s.sourceHolder.Get();
        if (!holder) {
            holder = &CreateHiddenObject(world, "Sound");
            s.sourceHolder = holder->handle();
        }
        src = &holder->AddComponent<engine::AudioSource>();
        src->SetLoop(false);
        src->SetPlayOnAwake(false);
        src->SetBypassReverbEffects(true);
        src->SetSpatialize(false);
        src->SetSpatialBlend(0);
    }
    src->SetClip(std::move(c));
    if (autorelease) s.releaseSourceList.push_back(src);
    return *src;
}

// Does not stop the sound: a playing source finishes first. The duplicate check keeps a source
// from entering the pool twice and being handed to two callers.
void AmbianceMgr::ReleaseAudioSource(engine::AudioSource& s) {
    std::vector<engine::AudioSource*>& list = shared(s.world()).releaseSourceList;
    if (std::find(list.begin(), list.end(), &s) == list.end()) list.push_back(&s);
}

float AmbianceMgr::ambientLevel(engine::World& world) { return shared(world)._ambientLevel; }

void AmbianceMgr::SetAmbientLevel(engine::World& world, float level) {
    // NaN would pass through a clamp made of comparisons, so it becomes 0; 1.5 becomes 1.
    shared(world)._ambientLevel = std::isnan(level) ? 0.0f : engine::mathf::Clamp01(level);
}

engine::AudioSource* AmbianceMgr::TakeFromPool(std::vector<engine::AudioSource*>& pool) {
    if (pool.empty()) return nullptr;
    engine::AudioSource* s = pool.back();
    pool.pop_back();
    return s;
}

void AmbianceMgr::Recycle(std::vector<engine::AudioSource*>& releaseList, std::vector<engine::AudioSource*>& pool) {
    // Compacts in place: with A playing, B stopped and C paused, A and C move to the front and B
    // goes to the pool. The write index cannot pass the read position.
    std::size_t kept = 0;
    for (engine::AudioSource* s : releaseList) {
        // A paused source is still in use: its player resumes it when its level returns.
        if (s->isPlaying() || s->isPaused())
            releaseList[kept++] = s;
        else
            pool.push_back(s);
    }
    releaseList.resize(kept);
}

// --- the component -------------------------------------------------------------------------

void AmbianceMgr::OnCreate() {
    Shared& s = shared(world());
    // The newest manager wins. The old one's OnDestroy clears _instance only if it still points to
    // itself, so a late destruction leaves the new one registered.
    if (s._instance && s._instance != this) world().Destroy(*s._instance);
    s._instance = this;
    world().KeepAcrossLoads(sceneObject());
}

void AmbianceMgr::OnDestroy() {
    Shared& s = shared(world());
    if (s._instance == this) s._instance = nullptr;
}

engine::Vector3 AmbianceMgr::ListenerPosition() {
    // Whoever assigns listener sets only a raw pointer, so a change is noticed here and a handle
    // taken to its object, which must be alive at that moment.
    if (listener != watchedListener_) {
        watchedListener_ = listener;
        listenerLife_ = listener ? listener->sceneObject().handle() : engine::ObjectHandle();
    }
    // The handle is tested before the pointer is used, as the object may be gone.
    if (listener && !listenerLife_) listener = watchedListener_ = nullptr;  // it went with its scene
    if (listener) return listener->position();
    if (engine::Camera* main = engine::Camera::Main(world())) {
        listener = watchedListener_ = &main->transform();
        listenerLife_ = main->sceneObject().handle();
        return listener->position();
    }
    return {};
}

void AmbianceMgr::OnFrame() {
    Shared& s = shared(world());
    if (s._instance != this) return;  // replaced by a newer manager, destroyed at the frame's end
    // Runs before the areas update, so sources that have stopped can be reused in this same frame.
    Recycle(s.releaseSourceList, s.audioSourcePool);
    const engine::Vector3 listenerPos = ListenerPosition();
    // Indexing survives an area being registered during the pass, when push_back may move the
    // storage.
    for (std::size_t i = 0; i < s.ambientAreas.size(); ++i) s.ambientAreas[i]->UpdateArea(listenerPos);
}

}  // namespace rivlo
