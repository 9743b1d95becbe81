#pragma once
// The demo's generated sounds. Each recipe is deterministic: the same program gives the same
// samples on every run.
#include <string>
#include <vector>

#include "synth.hpp"

namespace media {

inline constexpr int kSampleRate = 22050;  // mono, written as 16-bit PCM

// The engine loop's firing rate at pitch 1 (about 4800 rpm for a four-stroke single); the bike
// bends it with the source's pitch (0.5 .. 2 by default: 20 .. 80 Hz).
inline constexpr double kEngineFiringHz = 40;

struct MediaFile {
    std::string name;  // file name without extension
    synth::Buffer samples;
    bool loops = false;
};

synth::Buffer EngineLoop();   // 1 s, seamless
synth::Buffer GearShift();    // 0.3 s one-shot
synth::Buffer SkidLoop();     // 1.5 s, seamless
synth::Buffer Crash1();       // 1.4 s one-shot: heavy metal impact with bounces and a scrape
synth::Buffer Crash2();       // 1.1 s one-shot: plastic crunch with a tinkle
synth::Buffer Music1();       // 8 s seamless loop, 120 bpm, A minor
synth::Buffer Music2();       // 10 s seamless loop, 96 bpm, D dorian
synth::Buffer WindLoop();     // 6 s seamless ambient wind
synth::Buffer BirdCall1();    // 0.6 s one-shot: four rising chirps
synth::Buffer BirdCall2();    // 1.0 s one-shot: a falling whistle and a trill
synth::Buffer BirdCall3();    // 0.75 s one-shot: a warble
synth::Buffer BrookLoop();    // 6 s seamless running water with bubbles
synth::Buffer AmbientBed();   // 8 s seamless low air under the whole world

// Every file the generator writes, in a fixed order.
std::vector<MediaFile> AllMedia();

}  // namespace media
