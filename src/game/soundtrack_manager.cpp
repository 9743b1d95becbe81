/*
 * Plays audioClips in list order through one source, under mute, skip and volume controls. OnFrame
 * drives it: whenever the source is silent and not muted it starts the next clip, which also
 * begins the first one. The skip methods check the list and the source before they call PlayAt,
 * which relies on both.
 */
#include "game/soundtrack_manager.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/image.hpp"
#include "game/oto_soundtrack_sc.hpp"

namespace rivlo {

void SoundtrackManager::OnStart() {
    audioSource = &FindOrAddAudioSource(*this);
    if (volumeSlider) {
        volumeSlider->onValueChanged.AddListener([this](float v) { SetVolume(v); });
        volumeSlider->SetValue(0.5f);
    }
    // Set directly as well, so the starting volume is 0.5 even without a slider.
    audioSource->SetVolume(0.5f);
    if (muteButton) muteButton->onClick.AddListener([this] { ToggleMute(); });
    if (nextButton) nextButton->onClick.AddListener([this] { PlayNextClip(); });
    if (previousButton) previousButton->onClick.AddListener([this] { PlayPreviousClip(); });
    UpdateButtonColor();
    UpdateUIVisibility();
}

void SoundtrackManager::OnFrame() {
    // A paused source is not playing either, so without the isMuted test muting would start
    // another clip on a following frame.
    if (audioSource && !audioSource->isPlaying() && !isMuted) PlayNextClip();
}

void SoundtrackManager::PlayAt(std::int32_t index) {
    currentClipIndex = index;
    // The index is not checked here; callers bring it into range with the modulo.
    const auto& clip = audioClips[static_cast<std::size_t>(index)];
    audioSource->SetClip(clip);
    // An empty entry plays nothing; the next frame moves on to the following one.
    if (clip) audioSource->Play();
}

void SoundtrackManager::PlayNextClip() {
    if (audioClips.empty() || !audioSource) return;
    const auto count = static_cast<std::int32_t>(audioClips.size());
    PlayAt((currentClipIndex + 1) % count);
}

void SoundtrackManager::PlayPreviousClip() {
    if (audioClips.empty() || !audioSource) return;
    const auto count = static_cast<std::int32_t>(audioClips.size());
    // Adding count first keeps the sum from going negative, since % in C++ keeps the sign of its
    // left operand. With 3 clips and index 0, (3 + 0 - 1) % 3 gives 2.
    PlayAt((count + currentClipIndex - 1) % count);
}

void SoundtrackManager::SetVolume(float volume) {
    if (!isMuted && audioSource) audioSource->SetVolume(volume);
}

void SoundtrackManager::ToggleMute() {
    isMuted = !isMuted;
    if (audioSource) {
        audioSource->SetMute(isMuted);
        // Muting pauses the source, so unmuting normally finds it silent and goes on with the next
        // clip.
        if (isMuted && audioSource->isPlaying())
            audioSource->Pause();
        else if (!isMuted && !audioSource->isPlaying())
            PlayNextClip();
    }
    UpdateButtonColor();
    UpdateUIVisibility();
}

void SoundtrackManager::UpdateButtonColor() {
    // The button and its image are optional in practice; without them there is nothing to tint.
    engine::Image* image = muteButton ? muteButton->image() : nullptr;
    if (image) image->color = isMuted ? mutedColor : unmutedColor;
}

void SoundtrackManager::UpdateUIVisibility() {
    // The mute button is not hidden with the others, as it is the way back to sound.
    if (volumeSlider) volumeSlider->sceneObject().SetActive(!isMuted);
    if (nextButton) nextButton->sceneObject().SetActive(!isMuted);
    if (previousButton) previousButton->sceneObject().SetActive(!isMuted);
}

}  // namespace rivlo
