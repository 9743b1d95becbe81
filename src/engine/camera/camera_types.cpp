#include "engine/camera/camera_types.hpp"

#include "engine/scene/type_registry.hpp"

namespace engine {

void RegisterCameraTypes(TypeRegistry& registry) { (void)registry; }

}  // namespace engine
