#pragma once
namespace engine {
class TypeRegistry;
// Registers the physics component types so that scene files can name them.
void RegisterPhysicsTypes(TypeRegistry& registry);
}  // namespace engine
