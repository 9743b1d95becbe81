/*
 * Registers the audio components with the type registry and a clip loader with the asset store.
 */
#include "engine/audio/audio_types.hpp"

#include "engine/audio/audio_clip_file.hpp"
#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/assets.hpp"
#include "engine/scene/type_registry.hpp"
#include "engine/scene/world.hpp"

namespace engine {

void RegisterAudioTypes(TypeRegistry& registry) {
    registry.Register<AudioSource>();
    registry.Register<AudioListener>();
}

void RegisterAudioAssetLoaders(Assets& assets) {
    assets.RegisterLoader<AudioClip>([](const std::filesystem::path& file, World& world) -> std::shared_ptr<AudioClip> {
        // The world's file size limit is passed on to the load. A failure is logged here, and the
        // caller gets whatever clip the result holds.
        AudioClipLoadResult result = LoadAudioClip(file.string(), world.config().limits.fileBytes);
        if (!result) world.log().Error(result.error);
        return result.clip;
    });
}

}  // namespace engine
