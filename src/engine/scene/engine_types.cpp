#include "engine/scene/type_registry.hpp"

namespace engine {

// Each engine module with components adds a line here.
void RegisterEngineTypes(TypeRegistry& registry) { (void)registry; }

}  // namespace engine
