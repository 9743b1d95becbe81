#pragma once
// The one ambience manager ("MusicManager", kept across scene loads): each frame it recycles
// finished background sources, finds the listener and updates every registered area.
//
// What the manager keeps for the whole process (the registered areas, the ambience level, the
// pooled sources and their hidden holder) lives in the world, one set per world, so that every
// world of a process (tests, tools) has its own and none can reach the sources of another.
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/vector.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/object_handle.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/scene/world_system.hpp"

namespace engine {
class AudioSource;
class SceneObject;
class Transform;
class World;
}  // namespace engine

namespace rivlo {

class AmbientArea;

class AmbianceMgr : public engine::Component {
public:
    static constexpr const char* kTypeName = "AmbianceMgr";
    static constexpr const char* kDescription = "Keeps the ambient areas, finds the listener and recycles the ambient sound sources; kept across scene loads.";

    // Where the ambience is heard from; when unset, the main camera (kept once found), else
    // the origin.
    engine::Transform* listener = nullptr;

    // The class-level values, one set per world.
    struct Shared final : engine::WorldSystem {
        using WorldSystem::WorldSystem;
        AmbianceMgr* _instance = nullptr;
        std::vector<AmbientArea*> ambientAreas;  // in registration order
        float _ambientLevel = 1;
        std::vector<engine::AudioSource*> audioSourcePool;    // a stack
        std::vector<engine::AudioSource*> releaseSourceList;
        engine::ObjectHandle sourceHolder;                    // the hidden "Sound" object
    };
    static Shared& shared(engine::World& world);

    static void EnsureExists(engine::World& world);
    static bool Exists(engine::World& world);
    static AmbianceMgr& Instance(engine::World& world);
    static void RegisterArea(AmbientArea& a);
    static void UnregisterArea(AmbientArea& a);
    // A background source for clip `c`: a pooled one (keeping its other settings) or a new one
    // on the "Sound" holder. With `autorelease` it goes back to the pool once it has finished.
    static engine::AudioSource& GetAudioSource(engine::World& world, std::shared_ptr<engine::AudioClip> c, bool autorelease);
    // Puts a source on the release list (once), so it returns to the pool when it has finished.
    static void ReleaseAudioSource(engine::AudioSource& s);
    // 0..1, scales every ambient sound; writes are clamped.
    static float ambientLevel(engine::World& world);
    static void SetAmbientLevel(engine::World& world, float level);

    // The top of `pool`, taken off it; null when it is empty.
    static engine::AudioSource* TakeFromPool(std::vector<engine::AudioSource*>& pool);
    // Moves every source on `releaseList` that has finished (neither playing nor paused) to
    // `pool`, keeping the order of the rest.
    static void Recycle(std::vector<engine::AudioSource*>& releaseList, std::vector<engine::AudioSource*>& pool);

    // A hidden root object kept across scene loads, for pooled sources.
    static engine::SceneObject& CreateHiddenObject(engine::World& world, const char* name);

    // Sets the level of this manager's world (for sliders and event lists).
    void SetLevel(float level) { SetAmbientLevel(world(), level); }

    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

    static void Reflect(engine::Reflector<AmbianceMgr>& r) {
        r.Field("listener", &AmbianceMgr::listener).Operation("SetAmbientLevel", &AmbianceMgr::SetLevel);
    }

private:
    // The listener's position this frame, forgetting a listener that has been destroyed.
    engine::Vector3 ListenerPosition();

    engine::Transform* watchedListener_ = nullptr;  // `listener` when listenerLife_ was taken
    engine::ObjectHandle listenerLife_;
};

}  // namespace rivlo
