/*
 * Declares the player's state (clip list, current index, mute flag and the linked UI controls)
 * together with the methods that act on it. OnStart and OnFrame override the component hooks of
 * the engine. Reflect ties most of that state and four of the methods to string names, so code
 * that knows just a name can reach them.
 */
#pragma once
// A music player with controls: mute toggle, next, previous and a volume slider. It starts
// muted with its controls hidden.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/color.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/slider.hpp"

namespace engine {
class AudioSource;
}

namespace rivlo {

class SoundtrackManager : public engine::Component {
public:
    static constexpr const char* kTypeName = "SoundtrackManager";
    static constexpr const char* kDescription = "A music player with controls: mute toggle, next, previous and a volume slider.";

    std::vector<std::shared_ptr<engine::AudioClip>> audioClips;
    // Has no entry in Reflect, unlike the slider and button pointers, so it cannot be set by name;
    // it stays null until code assigns it.
    engine::AudioSource* audioSource = nullptr;
    // Bound with State in Reflect, where the other members use Field.
    std::int32_t currentClipIndex = 0;
    engine::Slider* volumeSlider = nullptr;
    engine::Button* muteButton = nullptr;
    engine::Button* nextButton = nullptr;
    engine::Button* previousButton = nullptr;
    bool isMuted = true;
    engine::Color mutedColor{1, 0, 0, 1};
    engine::Color unmutedColor{0, 1, 0, 1};

    void PlayNextClip();
    void PlayPreviousClip();
    void SetVolume(float volume);
    void ToggleMute();
    void UpdateButtonColor();
    void UpdateUIVisibility();

    void OnStart() override;
    void OnFrame() override;

    // The strings are the names the engine sees, separate from the C++ names. UpdateButtonColor,
    // UpdateUIVisibility and PlayAt are not bound, so they stay callable from C++ alone.
    static void Reflect(engine::Reflector<SoundtrackManager>& r) {
        r.Field("audioClips", &SoundtrackManager::audioClips)
            .State("currentClipIndex", &SoundtrackManager::currentClipIndex)
            .Field("volumeSlider", &SoundtrackManager::volumeSlider)
            .Field("muteButton", &SoundtrackManager::muteButton)
            .Field("nextButton", &SoundtrackManager::nextButton)
            .Field("previousButton", &SoundtrackManager::previousButton)
            .Field("isMuted", &SoundtrackManager::isMuted)
            .Field("mutedColor", &SoundtrackManager::mutedColor)
            .Field("unmutedColor", &SoundtrackManager::unmutedColor)
            .Operation("PlayNextClip", &SoundtrackManager::PlayNextClip)
            .Operation("PlayPreviousClip", &SoundtrackManager::PlayPreviousClip)
            .Operation("SetVolume", &SoundtrackManager::SetVolume)
            .Operation("ToggleMute", &SoundtrackManager::ToggleMute);
    }

private:
    void PlayAt(std::int32_t index);
};

}  // namespace rivlo
