#pragma once
// Registers the detail, object, clear and occlusion stamps and the object containers.
namespace engine {
class TypeRegistry;
}

namespace rivlo {
void RegisterScatterStampTypes(engine::TypeRegistry& registry);
}
