#pragma once
// Two 256 m tiles side by side (height maps 513, alpha maps 512) at height 0 below a composer,
// with a straight spline at y = 10 along z = 128 across both carrying a spline path of width 4
// and smoothness 4. Nothing is composed until the test ticks.
#include <cmath>

#include "engine/splines/spline_container_component.hpp"
#include "splines_world.hpp"
#include "terrain/core/composer_world.hpp"
#include "terrain/splines/spline_path.hpp"

namespace rivlo::testing {

struct PathWorld : test::ComposerWorld {
    PathWorld() {
        RegisterGameTypes(world.types());
        Grid(2, 1, {256, 50, 256}, 513);
        road = &AddModifier<engine::SplineContainerComponent>("Road");
        SplinesWorld::AddSpline(*road, {{-20, 10, 128}, {532, 10, 128}}, false);
        path = &road->sceneObject().AddComponent<SplinePath>();
        path->width = 4;
        path->smoothness = 4;
    }
    // Metres from the spline of alpha (or mask) row z, cell-centred at 0.5 m.
    static float RowDistance(int z) { return std::fabs((static_cast<float>(z) + 0.5f) * 0.5f - 128.0f); }

    engine::SplineContainerComponent* road = nullptr;
    SplinePath* path = nullptr;
};

}  // namespace rivlo::testing
