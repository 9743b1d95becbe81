/*
 * Multiplies volumes from a group up through its parents, returning 0 at the first mute.
 */
#include "engine/audio/audio_mixer_group.hpp"

namespace engine {

float AudioMixerGroup::EffectiveVolume() const {
    float v = 1.0f;
    for (const AudioMixerGroup* g = this; g != nullptr; g = g->parent_) {
        if (g->mute_) return 0.0f;
        v *= g->volume_;
    }
    return v;
}

}  // namespace engine
