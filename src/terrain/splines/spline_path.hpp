#pragma once
// The spline path stamp as the composer sees it: a road system's path whose cached renders are
// cleared in a region before roads are rebuilt. Carving and painting arrive with the spline
// issue; until then there is nothing cached to clear.
#include "engine/core/bounds.hpp"
#include "engine/scene/component.hpp"

namespace rivlo {

class SplinePath : public engine::Component {
public:
    static constexpr const char* kTypeName = "SplinePath";
    void ClearSplineRenders(const engine::Bounds& bounds) { (void)bounds; }
};

}  // namespace rivlo
