#pragma once
namespace engine {

class TypeRegistry;

// MeshFilter and MeshRenderer.
void RegisterRenderTypes(TypeRegistry& registry);

}  // namespace engine
