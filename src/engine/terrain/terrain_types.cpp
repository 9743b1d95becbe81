#include "engine/terrain/terrain_types.hpp"

#include "engine/scene/type_registry.hpp"
#include "engine/terrain/terrain_tile.hpp"

namespace engine {

void RegisterTerrainTypes(TypeRegistry& registry) { registry.Register<TerrainTile>(); }

}  // namespace engine
