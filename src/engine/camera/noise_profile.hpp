#pragma once
// The shape of a camera shake: how far and how fast a Perlin-noise wobble moves the view.
// A data asset, so that several cameras can share one profile.
#include "engine/core/vector.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

struct NoiseProfile {
    static constexpr const char* kTypeName = "NoiseProfile";
    Vector3 positionAmplitude{0.02f, 0.02f, 0};  // metres along the view's right, up, forward
    Vector3 rotationAmplitude{0.6f, 0.6f, 0.3f};  // degrees of pitch, yaw and roll
    float frequency = 1;                          // noise cells per second at frequency gain 1
    int octaves = 2;
    float persistence = 0.5f;  // amplitude of each octave relative to the one before

    static void Reflect(Reflector<NoiseProfile>& r) {
        r.Field("positionAmplitude", &NoiseProfile::positionAmplitude)
            .Field("rotationAmplitude", &NoiseProfile::rotationAmplitude)
            .Field("frequency", &NoiseProfile::frequency)
            .Field("octaves", &NoiseProfile::octaves)
            .Field("persistence", &NoiseProfile::persistence);
    }
};

}  // namespace engine
