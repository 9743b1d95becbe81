#pragma once
namespace engine {
class TypeRegistry;
}

namespace rivlo {

// The road components: road systems, roads, intersections and the rules inside road pieces.
void RegisterRoadTypes(engine::TypeRegistry& registry);

}  // namespace rivlo
