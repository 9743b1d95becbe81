/*
 * Hands the three height stamp classes to the caller's registry, one Register call each; another
 * class needs its header and a call here.
 */
#include "terrain/core/register_height_types.hpp"

#include "engine/scene/type_registry.hpp"
#include "terrain/core/height_area_effect_stamp.hpp"
#include "terrain/core/height_stamp.hpp"
#include "terrain/core/mesh_stamp.hpp"

namespace rivlo {

void RegisterHeightStampTypes(engine::TypeRegistry& registry) {
    registry.Register<HeightStamp>();
    registry.Register<HeightAreaEffectStamp>();
    registry.Register<MeshStamp>();
}

}  // namespace rivlo
