#include "engine/scene/type_registry.hpp"

namespace engine {

void RegisterAdsTypes(TypeRegistry& registry);

// Each engine module with components adds a line here.
void RegisterEngineTypes(TypeRegistry& registry) { RegisterAdsTypes(registry); }

}  // namespace engine
