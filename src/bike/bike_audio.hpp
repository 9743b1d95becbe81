#pragma once
// The bike's sound sources and the engine pitch range.
#include "bike/bike_pending_types.hpp"
#include "engine/scene/type_info.hpp"

namespace rivlo {

struct BikeAudio {
    static constexpr const char* kTypeName = "BikeAudio";

    // Sources are not in the scene format until the audio module provides them.
    engine::AudioSource* engineSound = nullptr;
    engine::AudioSource* gearShiftSound = nullptr;
    float minPitch = 0.5f;  // engine pitch at standstill; meant for 0 ... 1
    float maxPitch = 2;     // engine pitch at the top of a gear; meant for 1 ... 3
    engine::AudioSource* SkidSound = nullptr;

    static void Reflect(engine::Reflector<BikeAudio>& r) {
        r.Field("minPitch", &BikeAudio::minPitch).Field("maxPitch", &BikeAudio::maxPitch);
    }
};

}  // namespace rivlo
