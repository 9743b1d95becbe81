#pragma once
namespace engine {
class TypeRegistry;
// The terrain component types that scene files can name.
void RegisterTerrainTypes(TypeRegistry& registry);
}  // namespace engine
