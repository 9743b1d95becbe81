#pragma once
// Registers the detail, clear and occlusion stamps and their records.
namespace engine {
class TypeRegistry;
}

namespace rivlo {
void RegisterScatterStampTypes(engine::TypeRegistry& registry);
}
