#pragma once
// Registers the camera components by name for scene files.
namespace engine {
class TypeRegistry;
void RegisterCameraTypes(TypeRegistry& registry);
}  // namespace engine
