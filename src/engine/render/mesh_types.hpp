#pragma once
namespace engine {

class TypeRegistry;

// MeshFilter, MeshRenderer and ModelNodes.
void RegisterRenderTypes(TypeRegistry& registry);

}  // namespace engine
