/*
 * Hands TextureStamp and HoleStamp to the caller's registry, one Register call for each class.
 */
#include "terrain/core/register_splat_types.hpp"

#include "engine/scene/type_registry.hpp"
#include "terrain/core/splat_stamps.hpp"

namespace rivlo {

void RegisterSplatStampTypes(engine::TypeRegistry& registry) {
    registry.Register<TextureStamp>();
    registry.Register<HoleStamp>();
}

}  // namespace rivlo
