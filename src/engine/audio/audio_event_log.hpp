#pragma once
// What the audio system heard in a frame, for headless runs, traces and tests: every
// transport call of an audio source, how many sources were sounding, and the loudest sample
// the headless back end mixed.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace engine {

enum class AudioEventKind { Play, PlayScheduled, PlayOneShot, Pause, UnPause, Stop };

const char* AudioEventKindName(AudioEventKind kind);

struct AudioEvent {
    AudioEventKind kind = AudioEventKind::Play;
    std::uint64_t objectId = 0;                 // the scene object of the source
    std::shared_ptr<const AudioClip> clip;      // the clip started (null for pause, stop...)
    std::int64_t dspSample = 0;                 // DSP clock when the call was made
    std::int64_t startSample = 0;               // plays: the DSP sample the clip starts at
    float volumeScale = 1;                      // one-shots
};

struct AudioFrameReport {
    std::int64_t frame = 0;           // the world's frame count when the frame was mixed
    std::vector<AudioEvent> events;   // calls made since the previous frame was mixed
    int soundingSources = 0;          // live sources playing, unmuted, with a level above 0
    float peak = 0;                   // largest absolute sample mixed (headless back end only)
    std::int64_t dspSampleEnd = 0;    // DSP clock after the frame was mixed
};

struct AudioTotals {
    std::int64_t plays = 0;           // Play and PlayScheduled
    std::int64_t scheduledPlays = 0;  // PlayScheduled only
    std::int64_t oneShots = 0;
    std::int64_t pauses = 0;
    std::int64_t unpauses = 0;
    std::int64_t stops = 0;
};

}  // namespace engine
