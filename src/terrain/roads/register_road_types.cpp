/*
 * Adds the road component types to the registry; SpawnRules and PlaceRules are left out, being
 * reflected as fields of BendRules and not as components.
 */
#include "terrain/roads/register_road_types.hpp"

#include "engine/scene/type_registry.hpp"
#include "terrain/roads/bend_rules.hpp"
#include "terrain/roads/road.hpp"
#include "terrain/roads/road_system.hpp"

namespace rivlo {

void RegisterRoadTypes(engine::TypeRegistry& registry) {
    registry.Register<RoadSystem>();
    registry.Register<Road>();
    registry.Register<Intersection>();
    registry.Register<Connector>();
    registry.Register<RoadMaterialOverride>();
    registry.Register<BendRules>();
    registry.Register<LinearObjectRules>();
}

}  // namespace rivlo
