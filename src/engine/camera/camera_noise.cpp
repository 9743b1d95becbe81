#include "engine/camera/camera_noise.hpp"

#include <cmath>

#include "engine/camera/perlin_noise.hpp"

namespace engine {

void CameraNoise::Apply(float dt, CameraState& state) {
    if (!profile) return;
    const NoiseProfile& p = *profile;
    if (dt > 0 && std::isfinite(frequencyGain)) phase_ += static_cast<double>(dt) * p.frequency * frequencyGain;
    const float gain = std::isfinite(amplitudeGain) ? amplitudeGain : 0;
    if (gain == 0) return;

    // The noise repeats, so the phase wraps without a seam and keeps float precision on long
    // rides. Six channels read it far apart from each other; the seed moves them all.
    constexpr double period = kPerlin1DPeriod;
    phase_ = std::fmod(phase_, period);
    if (phase_ < 0) phase_ += period;
    float n[6];
    for (int i = 0; i < 6; ++i) {
        double x = std::fmod(phase_ + 97.31 * (i + 1) + 157.9 * seed, period);
        if (x < 0) x += period;
        n[i] = FractalNoise1D(static_cast<float>(x), p.octaves, p.persistence) * gain;
    }
    const Vector3 move{p.positionAmplitude.x * n[0], p.positionAmplitude.y * n[1], p.positionAmplitude.z * n[2]};
    const Vector3 turn{p.rotationAmplitude.x * n[3], p.rotationAmplitude.y * n[4], p.rotationAmplitude.z * n[5]};
    state.position += state.rotation * move;
    state.rotation = (state.rotation * Quaternion::Euler(turn)).Normalized();
}

}  // namespace engine
