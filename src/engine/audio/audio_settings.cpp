/*
 * Forwards both clock queries to the world's AudioSystem, so seconds and samples come from the
 * same source.
 */
#include "engine/audio/audio_settings.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/scene/world.hpp"

namespace engine {

double AudioSettings::dspTime(World& world) { return world.system<AudioSystem>().dspTime(); }

std::int64_t AudioSettings::dspSamples(World& world) { return world.system<AudioSystem>().dspSamples(); }

}  // namespace engine
