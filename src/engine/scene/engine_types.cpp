#include "engine/scene/type_registry.hpp"

#include "engine/audio/audio_types.hpp"

namespace engine {

// Each engine module with components adds a line here.
void RegisterEngineTypes(TypeRegistry& registry) { RegisterAudioTypes(registry); }

}  // namespace engine
