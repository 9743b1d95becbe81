#pragma once
namespace engine {
class TypeRegistry;
}

namespace rivlo {
// The ambient soundscape's component types.
void RegisterAmbianceTypes(engine::TypeRegistry& registry);
}  // namespace rivlo
