/*
 * Hands the detail, clear, occlusion and object stamp classes, together with ObjectStampHolder, to
 * the caller's registry; Register takes the class as a template argument, hence the stamp headers.
 */
#include "terrain/core/register_scatter_types.hpp"

#include "engine/scene/type_registry.hpp"
#include "terrain/core/clear_stamp.hpp"
#include "terrain/core/detail_stamp.hpp"
#include "terrain/core/object_stamp.hpp"
#include "terrain/core/occlusion_stamp.hpp"

namespace rivlo {

void RegisterScatterStampTypes(engine::TypeRegistry& registry) {
    registry.Register<DetailStamp>();
    registry.Register<ClearStamp>();
    registry.Register<OcclusionStamp>();
    registry.Register<ObjectStamp>();
    registry.Register<ObjectStampHolder>();
}

}  // namespace rivlo
