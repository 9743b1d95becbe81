#pragma once
// Scene-file types of the height stamps.
namespace engine {
class TypeRegistry;
}

namespace rivlo {

void RegisterHeightStampTypes(engine::TypeRegistry& registry);

}  // namespace rivlo
