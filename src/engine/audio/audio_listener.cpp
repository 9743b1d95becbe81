/*
 * Keeps the listener registered with its world's audio system while it is enabled.
 */
#include "engine/audio/audio_listener.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/scene/world.hpp"

namespace engine {

void AudioListener::OnEnable() {
    system_ = &world().system<AudioSystem>();
    system_->AddListener(*this);
}

void AudioListener::OnDisable() {
    // Null if the component was never enabled.
    if (system_) system_->RemoveListener(*this);
}

}  // namespace engine
