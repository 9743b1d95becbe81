#include "engine/physics/physics_registration.hpp"
#include "engine/scene/type_registry.hpp"

namespace engine {

// Each engine module with components adds a line here.
void RegisterEngineTypes(TypeRegistry& registry) { RegisterPhysicsTypes(registry); }

}  // namespace engine
