#pragma once
// The terrain composer's component types that scene files can name.
namespace engine {
class TypeRegistry;
}

namespace rivlo {
void RegisterTerrainCoreTypes(engine::TypeRegistry& registry);
}
