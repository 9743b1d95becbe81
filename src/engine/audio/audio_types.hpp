#pragma once
// Hooks that make the audio module known to a world: its component types and its clip loader.
namespace engine {

class TypeRegistry;
class Assets;

// AudioSource and AudioListener, by name for scene files.
void RegisterAudioTypes(TypeRegistry& registry);
// Clip files (WAV, Ogg Vorbis) for fields of type std::shared_ptr<AudioClip>.
void RegisterAudioAssetLoaders(Assets& assets);

}  // namespace engine
