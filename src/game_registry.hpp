#pragma once
// The one place where the game's component types are made known to an engine world.
namespace engine {
class TypeRegistry;
}

namespace rivlo {
void RegisterGameTypes(engine::TypeRegistry& registry);
}
