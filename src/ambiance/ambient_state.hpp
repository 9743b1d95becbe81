#pragma once
// The random sounds of one area, and the pool of one-shot sources that every area shares.
#include <memory>
#include <vector>

#include "ambiance/random_sound_state.hpp"
#include "engine/core/vector.hpp"
#include "engine/scene/world_system.hpp"

namespace engine {
class AudioSource;
class World;
}  // namespace engine

namespace rivlo {

struct Ambient;
class AmbientArea;

class AmbientState {
public:
    // One state per random sound that has clips; the others are reported and left out.
    AmbientState(engine::World& world, std::shared_ptr<const Ambient> ambient);

    void UpdateState(const AmbientArea& area, engine::Vector3 listenerPos);

    // A one-shot source: a pooled one, or a new one on its own hidden "Ambient Sound" object.
    // It goes back to the pool once it has finished.
    static engine::AudioSource& GetAudioSource(engine::World& world);

    // The class-level one-shot pool, one per world (see AmbianceMgr).
    struct Shared final : engine::WorldSystem {
        using WorldSystem::WorldSystem;
        std::vector<engine::AudioSource*> audioSourcePool;  // a stack
        std::vector<engine::AudioSource*> releaseSourceList;
    };
    static Shared& shared(engine::World& world);

    std::vector<RandomSoundState> soundStates;
    std::shared_ptr<const Ambient> ambient;

private:
    engine::World* world_;
};

}  // namespace rivlo
