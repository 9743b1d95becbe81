#pragma once
namespace engine {
class TypeRegistry;
}

namespace rivlo {

// TreeStamp and its records.
void RegisterTreeTypes(engine::TypeRegistry& registry);

}  // namespace rivlo
