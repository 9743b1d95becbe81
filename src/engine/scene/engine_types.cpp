#include "engine/camera/camera_types.hpp"
#include "engine/rigging/rigging_types.hpp"
#include "engine/scene/type_registry.hpp"

namespace engine {

// Each engine module with components adds a line here.
void RegisterEngineTypes(TypeRegistry& registry) {
    RegisterRiggingTypes(registry);
    RegisterCameraTypes(registry);
}

}  // namespace engine
