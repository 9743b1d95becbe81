/*
 * Counts a random sound down and, once the time has run out, configures a source from
 * AmbientState, places it if the sound is spatial, plays one clip and draws a new delay. The
 * constructor draws the first delay, so a new state waits before its first play.
 */
#include "ambiance/random_sound_state.hpp"

#include <algorithm>

#include "ambiance/ambiance_mgr.hpp"
#include "ambiance/ambient.hpp"
#include "ambiance/ambient_area.hpp"
#include "ambiance/ambient_state.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"

namespace rivlo {

namespace {
constexpr float kShortestDelay = 0.05f;  // s
// Closer than this to the listener a play has no direction to be pushed out along.
constexpr float kSamePlace = 1e-5f;
}  // namespace

RandomSoundState::RandomSoundState(engine::World& world, const RandomSound& sound) : rs(&sound), world_(&world) {
    NextTrigger();
}

void RandomSoundState::NextTrigger() {
    timeUntilTrigger = world_->random().Range(rs->delay - rs->delayVariance, rs->delay + rs->delayVariance);
    // A draw below the floor falls back to the plain delay, not to the floor: with delay 2 and
    // variance 3, a draw of -0.4 becomes 2.
    if (timeUntilTrigger < kShortestDelay) timeUntilTrigger = std::max(rs->delay, kShortestDelay);
}

void RandomSoundState::UpdateState(const Ambient& a, const AmbientArea& area, engine::Vector3 listenerPos) {
    // A chance of 0.5 stretches a 4 s delay to 8 s; a chance of 0 freezes the countdown.
    timeUntilTrigger -= world_->time().smoothDeltaTime() * area.audioChance;
    if (timeUntilTrigger >= 0) return;

    engine::Random& random = world_->random();
    engine::AudioSource& src = AmbientState::GetAudioSource(*world_);
    src.SetPitch(random.Range(rs->pitch - rs->pitchVariance, rs->pitch + rs->pitchVariance));
    src.SetVolume(random.Range(rs->volume - rs->volumeVariance, rs->volume + rs->volumeVariance) *
                  AmbianceMgr::ambientLevel(*world_));
    src.SetSpatialBlend(rs->spacialization);
    src.SetOutputAudioMixerGroup(a.outputGroup);
    src.SetSpatialize(rs->spacialization > 0);

    if (src.spatialize()) {
        engine::Vector3 o;
        if (area.falloff == AmbianceFalloff::Range || rs->playerRadius > 0) {
            o = random.InsideUnitSphere();
        } else {
            const float x = random.Range(-1.0f, 1.0f);
            const float y = random.Range(-1.0f, 1.0f);
            const float z = random.Range(-1.0f, 1.0f);
            o = {x, y, z};
        }
        // A player radius wins over the area: o is then an offset from the listener in world axes,
        // otherwise a point in the area's local space.
        engine::Vector3 position =
            rs->playerRadius > 0 ? listenerPos + o * rs->playerRadius : area.transform().TransformPoint(o);
        if (rs->minimumDistance > 0) {
            const engine::Vector3 away = position - listenerPos;
            const float distance = away.Length();
            // Only the length of the offset changes: at distance 2 with a minimum of 5 it is
            // multiplied by 2.5.
            if (distance < rs->minimumDistance && distance > kSamePlace)
                position = listenerPos + away * (rs->minimumDistance / distance);
        }
        src.transform().SetPosition(position);
    }

    const int pick = random.Range(0, static_cast<int>(rs->clips.size()));
    if (const auto& clip = rs->clips[static_cast<std::size_t>(pick)])
        src.PlayOneShot(clip);
    else
        world_->log().Warning("Null Clip found in Ambient " + a.name);
    // Reached after a null clip too, so such an entry warns once per trigger, not every frame.
    NextTrigger();
}

}  // namespace rivlo
