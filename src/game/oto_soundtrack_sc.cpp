/*
 * Shuffles audioClips in place and plays them from a routine that waits frame by frame, shuffling
 * again after each full pass. The routine checks neither the source nor the list size, so OnStart
 * sets audioSource first and does not start it for an empty list.
 */
#include "game/oto_soundtrack_sc.hpp"

#include <string>
#include <utility>

#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/scene_object.hpp"

namespace rivlo {

// Reuses a source already on the owner's object and adds one only when there is none.
engine::AudioSource& FindOrAddAudioSource(engine::Component& owner) {
    if (auto* s = owner.GetComponent<engine::AudioSource>()) return *s;
    return owner.sceneObject().AddComponent<engine::AudioSource>();
}

void OtoSoundtrackSC::OnStart() {
    audioSource = &FindOrAddAudioSource(*this);
    if (audioClips.empty()) {
        log().Warning("OtoSoundtrackSC script'ine atanan ses dosyası bulunamadı.");
        return;
    }
    ShuffleAudioClips();
    StartRoutine(PlayAudioClips());
}

void OtoSoundtrackSC::ShuffleAudioClips() {
    const int count = static_cast<int>(audioClips.size());
    // A Fisher-Yates shuffle: positions before i are settled, and i swaps with itself or a later
    // one. With 4 clips, i = 1 draws j from 1 to 3.
    for (int i = 0; i < count; ++i) {
        const int j = random().Range(i, count);
        std::swap(audioClips[static_cast<std::size_t>(i)], audioClips[static_cast<std::size_t>(j)]);
    }
}

engine::Routine OtoSoundtrackSC::PlayAudioClips() {
    for (;;) {
        const auto& clip = audioClips[static_cast<std::size_t>(currentClipIndex)];
        if (clip) {
            audioSource->SetClip(clip);
            audioSource->Play();
            // At least one frame per clip, also when it does not start: an unplayable list
            // must not hold the frame for ever.
            do {
                co_await engine::WaitFrame{};
            } while (audioSource->isPlaying());
        } else {
            log().Warning("Index " + std::to_string(currentClipIndex) + " için ses dosyası null.");
            // Without this wait, a list of nothing but null entries would loop for ever within one
            // frame.
            co_await engine::WaitFrame{};
        }
        ++currentClipIndex;
        if (currentClipIndex >= static_cast<std::int32_t>(audioClips.size())) {
            ShuffleAudioClips();
            currentClipIndex = 0;
        }
    }
}

}  // namespace rivlo
