/*
 * Registers the stored description of one spline container for reflection, names its mode values,
 * and turns the record into the view that SplineRenderer draws from.
 */
#include "terrain/splines/spline_path_desc.hpp"

#include "engine/splines/spline_container_component.hpp"

namespace rivlo {

namespace {
constexpr engine::EnumEntry kModes[] = {{0, "Path"}, {1, "Area"}, {2, "Intersection"}, {3, "Road"}};
}

// The pointer argument is never read; its type alone selects this overload.
std::span<const engine::EnumEntry> EnumEntries(SplineRenderer::RenderDesc::Mode*) {
    return kModes;
}

void SplinePathDesc::Reflect(engine::Reflector<SplinePathDesc>& r) {
    r.Field("splineContainer", &SplinePathDesc::splineContainer)
        .Field("widths", &SplinePathDesc::widths)
        .Field("widthEasing", &SplinePathDesc::widthEasing)
        .Field("positionNoise", &SplinePathDesc::positionNoise)
        .Field("widthNoise", &SplinePathDesc::widthNoise)
        .Field("widthBoost", &SplinePathDesc::widthBoost)
        .Field("sdfMult", &SplinePathDesc::sdfMult)
        .Field("mode", &SplinePathDesc::mode)
        .Field("numSteps", &SplinePathDesc::numSteps);
}

SplineRenderer::RenderDesc SplinePathDesc::View() const {
    SplineRenderer::RenderDesc d;
    d.splineContainer = splineContainer ? &splineContainer->container() : nullptr;
    // The view points at the widths, easing and noises but copies the numbers below, so growing
    // the vector that holds this record leaves the view with dangling pointers.
    d.widths = &widths;
    d.widthEasing = &widthEasing;
    d.positionNoise = &positionNoise;
    d.widthNoise = &widthNoise;
    d.widthBoost = widthBoost;
    d.sdfMult = sdfMult;
    d.mode = mode;
    d.numSteps = numSteps;
    return d;
}

}  // namespace rivlo
