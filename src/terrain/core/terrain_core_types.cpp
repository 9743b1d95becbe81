/*
 * Adds the composer and the wind controller to the caller's registry, one registration per
 * component type.
 */
#include "terrain/core/terrain_core_types.hpp"

#include "engine/scene/type_registry.hpp"
#include "terrain/core/geoloom.hpp"
#include "terrain/core/wind_controller.hpp"

namespace rivlo {

void RegisterTerrainCoreTypes(engine::TypeRegistry& registry) {
    registry.Register<Geoloom>();
    registry.Register<WindController>();
}

}  // namespace rivlo
