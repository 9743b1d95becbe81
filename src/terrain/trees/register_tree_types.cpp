/*
 * Makes TreeStamp known to the type registry it is given.
 */
#include "terrain/trees/register_tree_types.hpp"

#include "engine/scene/type_registry.hpp"
#include "terrain/trees/tree_stamp.hpp"

namespace rivlo {

void RegisterTreeTypes(engine::TypeRegistry& registry) { registry.Register<TreeStamp>(); }

}  // namespace rivlo
