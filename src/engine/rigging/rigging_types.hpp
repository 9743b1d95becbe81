#pragma once
// Registers the rigging components by name for scene files.
namespace engine {
class TypeRegistry;
void RegisterRiggingTypes(TypeRegistry& registry);
}  // namespace engine
