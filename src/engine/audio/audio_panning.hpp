#pragma once
// How loud a voice is in each output channel. A voice is a blend of two paths: the flat path
// sends a mono clip to both channels (a stereo clip channel by channel) at full level; the
// positioned path takes the clip's mono mix, attenuates it by distance and pans it between
// the channels by where the sound lies relative to the listener.
#include "engine/audio/audio_listener_pose.hpp"
#include "engine/core/vector.hpp"

namespace engine {

struct AudioVoiceGains {
    float flatLeft = 0, flatRight = 0;        // applied to channel 0 / channel 1 (mono: to the one channel)
    float spatialLeft = 0, spatialRight = 0;  // applied to the mono mix of all channels

    bool Silent() const { return flatLeft == 0 && flatRight == 0 && spatialLeft == 0 && spatialRight == 0; }
};

struct AudioSpatialSettings {
    float spatialBlend = 0;   // 0 flat .. 1 positioned
    Vector3 position;         // world position of the sound
    float minDistance = 1;    // full level inside this distance
    float maxDistance = 500;  // the level stops falling beyond this distance
};

// Level at `distance` metres: 1 up to minDistance, then minDistance / distance, held at its
// value from maxDistance on.
float DistanceAttenuation(float distance, float minDistance, float maxDistance);

// Gains of a voice whose overall level (volume × groups, or 0 when muted) is `level`.
AudioVoiceGains ComputeVoiceGains(float level, const AudioSpatialSettings& spatial,
                                  const AudioListenerPose& listener);

}  // namespace engine
