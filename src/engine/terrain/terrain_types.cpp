/*
 * Adds the tile and wind zone component types to the registry the caller passes in.
 */
#include "engine/terrain/terrain_types.hpp"

#include "engine/scene/type_registry.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "engine/terrain/wind_zone.hpp"

namespace engine {

void RegisterTerrainTypes(TypeRegistry& registry) {
    registry.Register<TerrainTile>();
    registry.Register<WindZone>();
}

}  // namespace engine
