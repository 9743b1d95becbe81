#pragma once
// The SDL2 sound back end for play on a device. Each Update tops the device's queue up to a
// fixed latency from the calling thread, so the mixer is only ever touched by that thread and
// the DSP clock runs ahead of what is heard by at most the queue length. A program that calls
// OpenSdlAudioOutput must link SDL2; builds without SDL2 headers get a stub that reports so.
#include <memory>
#include <string>

#include "engine/audio/audio_output.hpp"

namespace engine {

class AudioMixer;

struct SdlAudioOutputSettings {
    int queueFrames = 4096;    // samples kept queued on the device (85 ms at 48 kHz)
    int deviceFrames = 1024;   // size of the device's own buffer
};

// Whether this build has the SDL2 back end.
bool SdlAudioOutputAvailable();

// Opens the default sound device for 48 kHz stereo float. On failure returns null and sets
// `error` to the reason (SDL's own message, or that the build has no SDL2).
std::unique_ptr<AudioOutput> OpenSdlAudioOutput(AudioMixer& mixer, std::string& error,
                                                SdlAudioOutputSettings settings = {});

}  // namespace engine
