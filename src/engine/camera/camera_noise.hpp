#pragma once
// The noise stage of a virtual camera: a shake added to the camera's computed view, on the same
// object as the VirtualCamera. amplitudeGain scales how far it moves (0: no shake at all) and
// frequencyGain how fast the noise runs; a change of either never makes the view jump, because
// the noise phase advances by the frequency of each frame rather than being recomputed.
#include <cstdint>
#include <memory>

#include "engine/camera/camera_state.hpp"
#include "engine/camera/noise_profile.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

class CameraNoise : public Component {
public:
    static constexpr const char* kTypeName = "CameraNoise";
    static constexpr const char* kDescription = "Handheld shake for a virtual camera: amplitude and frequency gains over a noise profile.";
    std::shared_ptr<NoiseProfile> profile;  // none: no shake
    float amplitudeGain = 1;
    float frequencyGain = 1;
    int seed = 0;  // cameras with different seeds shake differently

    // Advances the noise by dt seconds and adds the shake to the state.
    void Apply(float dt, CameraState& state);
    // Seconds of noise run so far, scaled by frequency.
    double phase() const { return phase_; }

    static void Reflect(Reflector<CameraNoise>& r) {
        r.Field("profile", &CameraNoise::profile)
            .Field("amplitudeGain", &CameraNoise::amplitudeGain)
            .Field("frequencyGain", &CameraNoise::frequencyGain)
            .Field("seed", &CameraNoise::seed)
            .State("phase", &CameraNoise::phase_);
    }

private:
    double phase_ = 0;
};

}  // namespace engine
