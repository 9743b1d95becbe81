/*
 * Turns a voice's level, blend and position into four channel gains. The blend splits the level
 * between flat and positioned paths; only the latter is attenuated and panned.
 */
#include "engine/audio/audio_panning.hpp"

#include <algorithm>

#include "engine/core/mathf.hpp"

namespace engine {

float DistanceAttenuation(float distance, float minDistance, float maxDistance) {
    // The floor keeps the division finite at zero distance, and hi is never below lo, which
    // std::clamp requires. With range 1 to 500, distance 4 gives 0.25.
    const float lo = std::max(minDistance, 1e-3f);
    const float hi = std::max(maxDistance, lo);
    const float d = std::clamp(distance, lo, hi);
    return lo / d;
}

AudioVoiceGains ComputeVoiceGains(float level, const AudioSpatialSettings& spatial,
                                  const AudioListenerPose& listener) {
    AudioVoiceGains g;
    if (level <= 0) return g;
    const float blend = mathf::Clamp01(spatial.spatialBlend);
    const float flat = level * (1.0f - blend);
    g.flatLeft = flat;
    g.flatRight = flat;
    if (blend > 0) {
        const Vector3 toSound = spatial.position - listener.position;
        const float distance = toSound.Length();
        // Balance panning: centre keeps both channels at full level, hard right silences the left.
        const float pan = distance > 1e-5f ? mathf::Clamp(Dot(toSound / distance, listener.right), -1.0f, 1.0f) : 0.0f;
        const float positioned = level * blend * DistanceAttenuation(distance, spatial.minDistance, spatial.maxDistance);
        // Only the far channel drops: pan 0.5 gives left 0.5, right 1.
        g.spatialLeft = positioned * std::min(1.0f, 1.0f - pan);
        g.spatialRight = positioned * std::min(1.0f, 1.0f + pan);
    }
    return g;
}

}  // namespace engine
