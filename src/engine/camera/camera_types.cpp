/*
 * Adds the four camera component types to the registry; NoiseProfile, a data asset and not a
 * component, is not registered here.
 */
#include "engine/camera/camera_types.hpp"

#include "engine/camera/camera.hpp"
#include "engine/camera/camera_brain.hpp"
#include "engine/camera/camera_noise.hpp"
#include "engine/camera/virtual_camera.hpp"
#include "engine/scene/type_registry.hpp"

namespace engine {

void RegisterCameraTypes(TypeRegistry& registry) {
    registry.Register<Camera>();
    registry.Register<CameraBrain>();
    registry.Register<VirtualCamera>();
    registry.Register<CameraNoise>();
}

}  // namespace engine
