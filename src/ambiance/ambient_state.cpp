/*
 * Keeps the random sounds of one area and lends them one-shot sources from a pool shared by the
 * whole world. Each update first takes back the sources that have finished, then lets every sound
 * state run, so a source freed this frame can be used again at once.
 */
#include "ambiance/ambient_state.hpp"

#include "ambiance/ambiance_mgr.hpp"
#include "ambiance/ambient.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"

namespace rivlo {

namespace {
constexpr std::size_t kExpectedOneShots = 64;
}

AmbientState::Shared& AmbientState::shared(engine::World& world) {
    Shared& s = world.system<Shared>();
    // Zero capacity marks the first use in this world, so the reserve happens once.
    if (s.releaseSourceList.capacity() == 0) {
        s.audioSourcePool.reserve(kExpectedOneShots);
        s.releaseSourceList.reserve(kExpectedOneShots);
    }
    return s;
}

AmbientState::AmbientState(engine::World& world, std::shared_ptr<const Ambient> a) : ambient(std::move(a)), world_(&world) {
    soundStates.reserve(ambient->randomSounds.size());
    for (const RandomSound& rs : ambient->randomSounds) {
        if (rs.clips.empty())
            world.log().Warning("Ambient with no clips in Random Sound list");
        else
            soundStates.emplace_back(world, rs);
    }
}

engine::AudioSource& AmbientState::GetAudioSource(engine::World& world) {
    Shared& s = shared(world);
    engine::AudioSource* src = AmbianceMgr::TakeFromPool(s.audioSourcePool);
    if (!src) {
        src = &AmbianceMgr::CreateHiddenObject(world, "Ambient Sound").AddComponent<engine::AudioSource>();
        src->SetLoop(false);
        src->SetPlayOnAwake(false);
    }
    // Listed before it plays: the caller must start it before the next Recycle, which would take
    // an idle source back to the pool.
    s.releaseSourceList.push_back(src);
    return *src;
}

void AmbientState::UpdateState(const AmbientArea& area, engine::Vector3 listenerPos) {
    Shared& s = shared(*world_);
    AmbianceMgr::Recycle(s.releaseSourceList, s.audioSourcePool);
    for (RandomSoundState& state : soundStates) state.UpdateState(*ambient, area, listenerPos);
}

}  // namespace rivlo
