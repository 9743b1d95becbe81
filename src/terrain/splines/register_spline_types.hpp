#pragma once
namespace engine {
class TypeRegistry;
}

namespace rivlo {

// The spline stamps and tools that scene files may name.
void RegisterSplineTypes(engine::TypeRegistry& registry);

}  // namespace rivlo
