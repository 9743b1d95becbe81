#pragma once
// Plays a playlist endlessly in shuffled order, without controls.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {
class AudioSource;
}

namespace rivlo {

class OtoSoundtrackSC : public engine::Component {
public:
    static constexpr const char* kTypeName = "OtoSoundtrackSC";
    static constexpr const char* kDescription = "A music player without controls: plays its playlist endlessly in shuffled order.";

    std::vector<std::shared_ptr<engine::AudioClip>> audioClips;
    engine::AudioSource* audioSource = nullptr;  // found or added at start
    std::int32_t currentClipIndex = 0;

    void OnStart() override;

    static void Reflect(engine::Reflector<OtoSoundtrackSC>& r) {
        r.Field("audioClips", &OtoSoundtrackSC::audioClips).State("currentClipIndex", &OtoSoundtrackSC::currentClipIndex);
    }

private:
    void ShuffleAudioClips();
    engine::Routine PlayAudioClips();
};

// The game's music players share these steps.
engine::AudioSource& FindOrAddAudioSource(engine::Component& owner);

}  // namespace rivlo
