/*
 * Registers the spline container component with the type registry that the caller passes in.
 */
#include "engine/splines/spline_types.hpp"

#include "engine/scene/type_registry.hpp"
#include "engine/splines/spline_container_component.hpp"

namespace engine {

void RegisterSplineTypes(TypeRegistry& registry) { registry.Register<SplineContainerComponent>(); }

}  // namespace engine
