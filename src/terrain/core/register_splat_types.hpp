#pragma once
// Registers the texture and hole stamps with a scene type registry.
namespace engine {
class TypeRegistry;
}

namespace rivlo {

void RegisterSplatStampTypes(engine::TypeRegistry& registry);

}  // namespace rivlo
