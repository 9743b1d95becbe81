#pragma once
// The audio clock and format as components see them.
#include <cstdint>

#include "engine/audio/audio_format.hpp"

namespace engine {

class World;

class AudioSettings {
public:
    // Seconds of audio the world's mixer has produced (its DSP clock). During a frame it is
    // the time at which sounds started in that frame begin; a scheduled start at a later
    // DSP time is sample-exact.
    static double dspTime(World& world);
    // The mixer's DSP clock in samples.
    static std::int64_t dspSamples(World& world);
    static constexpr int outputSampleRate = kAudioSampleRate;
};

}  // namespace engine
