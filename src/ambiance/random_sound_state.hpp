#pragma once
// One random sound of an area: counts down by the frame time scaled by how deep the listener
// is in the area, then plays one of its clips on a pooled one-shot source and draws the next
// delay.
#include "engine/core/vector.hpp"

namespace engine {
class World;
}

namespace rivlo {

struct Ambient;
struct RandomSound;
class AmbientArea;

class RandomSoundState {
public:
    // `sound` must outlive the state (it lives in the area's ambient description).
    RandomSoundState(engine::World& world, const RandomSound& sound);

    // Draws the time to the next play: delay ± delayVariance, at least 0.05 s.
    void NextTrigger();
    void UpdateState(const Ambient& a, const AmbientArea& area, engine::Vector3 listenerPos);

    const RandomSound* rs;
    float timeUntilTrigger = 0;  // s

private:
    engine::World* world_;
};

}  // namespace rivlo
