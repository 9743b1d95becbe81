/*
 * Makes the components that hold, draw and switch meshes known to the type registry the caller
 * passes in, with one Register call per type.
 */
#include "engine/render/mesh_types.hpp"

#include "engine/render/lod_group.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/model_nodes.hpp"
#include "engine/scene/type_registry.hpp"

namespace engine {

void RegisterRenderTypes(TypeRegistry& registry) {
    registry.Register<MeshFilter>();
    registry.Register<MeshRenderer>();
    registry.Register<ModelNodes>();
    registry.Register<LodGroup>();
}

}  // namespace engine
