#pragma once
namespace engine {
class TypeRegistry;
// The spline module's component types.
void RegisterSplineTypes(TypeRegistry& registry);
}  // namespace engine
