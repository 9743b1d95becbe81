#pragma once
// Registers the copy-paste stamp and the preset marker with a type registry.
namespace engine {
class TypeRegistry;
}

namespace rivlo {

void RegisterCopyTypes(engine::TypeRegistry& registry);

}  // namespace rivlo
