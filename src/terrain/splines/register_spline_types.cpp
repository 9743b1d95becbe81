/*
 * Registers the spline area, path and relative transform types with the engine; a further spline
 * type needs its own Register call here.
 */
#include "terrain/splines/register_spline_types.hpp"

#include "engine/scene/type_registry.hpp"

#include "terrain/splines/spline_area.hpp"
#include "terrain/splines/spline_path.hpp"
#include "terrain/splines/spline_relative_transform.hpp"

namespace rivlo {

void RegisterSplineTypes(engine::TypeRegistry& registry) {
    registry.Register<SplineArea>();
    registry.Register<SplinePath>();
    registry.Register<SplineRelativeTransform>();
}

}  // namespace rivlo
