#pragma once
// The bike's sound sources and the engine pitch range.
#include "engine/audio/audio_source.hpp"
#include "engine/scene/type_info.hpp"

namespace rivlo {

struct BikeAudio {
    static constexpr const char* kTypeName = "BikeAudio";

    // Sources the scene sets playing (the engine loop and the skid loop); the bike only
    // mutes them and sets their pitch and volume.
    engine::AudioSource* engineSound = nullptr;
    engine::AudioSource* gearShiftSound = nullptr;
    float minPitch = 0.5f;  // engine pitch at standstill; meant for 0 ... 1
    float maxPitch = 2;     // engine pitch at the top of a gear; meant for 1 ... 3
    engine::AudioSource* SkidSound = nullptr;

    static void Reflect(engine::Reflector<BikeAudio>& r) {
        r.Field("engineSound", &BikeAudio::engineSound)
            .Field("gearShiftSound", &BikeAudio::gearShiftSound)
            .Field("minPitch", &BikeAudio::minPitch)
            .Field("maxPitch", &BikeAudio::maxPitch)
            .Field("SkidSound", &BikeAudio::SkidSound);
    }
};

}  // namespace rivlo
