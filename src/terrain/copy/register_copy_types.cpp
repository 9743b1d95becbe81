/*
 * Passes CopyPasteStamp and PresetInstance as template arguments to the registry it is given, one
 * call per type.
 */
#include "terrain/copy/register_copy_types.hpp"

#include "engine/scene/type_registry.hpp"
#include "terrain/copy/copy_paste_stamp.hpp"
#include "terrain/copy/preset_instance.hpp"

namespace rivlo {

void RegisterCopyTypes(engine::TypeRegistry& registry) {
    registry.Register<CopyPasteStamp>();
    registry.Register<PresetInstance>();
}

}  // namespace rivlo
