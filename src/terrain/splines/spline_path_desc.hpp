#pragma once
// One spline container of a path that draws several together (`SplinePath::multiSpline`), as a
// scene file describes it: the stored counterpart of SplineRenderer::RenderDesc, whose
// references the renderer reads while it draws.
#include <vector>

#include "engine/scene/type_info.hpp"
#include "terrain/core/easing.hpp"
#include "terrain/core/noise.hpp"
#include "terrain/splines/spline_renderer.hpp"
#include "terrain/splines/spline_width_data.hpp"

namespace engine {
class SplineContainerComponent;
}

namespace rivlo {

std::span<const engine::EnumEntry> EnumEntries(SplineRenderer::RenderDesc::Mode*);

struct SplinePathDesc {
    static constexpr const char* kTypeName = "SplinePathDesc";

    engine::SplineContainerComponent* splineContainer = nullptr;  // none: skipped
    std::vector<SplineWidthData> widths;                          // per spline index
    Easing widthEasing;
    Noise positionNoise;
    Noise widthNoise;
    float widthBoost = 0;  // metres added to every width
    float sdfMult = 0;
    SplineRenderer::RenderDesc::Mode mode = SplineRenderer::RenderDesc::Mode::Path;
    int numSteps = 0;  // informative: the path's searchQuality is the step count

    static void Reflect(engine::Reflector<SplinePathDesc>& r);

    // The renderer's view of this record; it refers to the record, which must outlive it.
    SplineRenderer::RenderDesc View() const;
};

}  // namespace rivlo
