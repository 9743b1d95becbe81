#pragma once
namespace engine {
class TypeRegistry;
}

namespace rivlo {
// The stamp base's component types: falloff overrides and paint falloff areas.
void RegisterStampTypes(engine::TypeRegistry& registry);
}  // namespace rivlo
