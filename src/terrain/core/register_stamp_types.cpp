/*
 * Hands FalloffOverride and PaintFalloffArea to the caller's registry, apart from the height,
 * splat and scatter types, which have their own functions.
 */
#include "terrain/core/register_stamp_types.hpp"

#include "engine/scene/type_registry.hpp"
#include "terrain/core/falloff_override.hpp"
#include "terrain/core/paint_falloff_area.hpp"

namespace rivlo {

void RegisterStampTypes(engine::TypeRegistry& registry) {
    registry.Register<FalloffOverride>();
    registry.Register<PaintFalloffArea>();
}

}  // namespace rivlo
