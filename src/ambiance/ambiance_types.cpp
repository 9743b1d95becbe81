/*
 * Enters the manager and the area, the two ambience components, in the caller's type registry.
 */
#include "ambiance/ambiance_types.hpp"

#include "ambiance/ambiance_mgr.hpp"
#include "ambiance/ambient_area.hpp"
#include "engine/scene/type_registry.hpp"

namespace rivlo {

void RegisterAmbianceTypes(engine::TypeRegistry& registry) {
    registry.Register<AmbianceMgr>();
    registry.Register<AmbientArea>();
}

}  // namespace rivlo
