/*
 * Turns a component's spline records into a SplineContainer on first use, then brings the
 * container's matrix in line with the transform on each call.
 */
#include "engine/splines/spline_container_component.hpp"

#include "engine/scene/transform.hpp"

namespace engine {

const SplineContainer& SplineContainerComponent::container() {
    if (!built_) {
        std::vector<Spline> built;
        built.reserve(splines.size());
        for (const SplineRecord& s : splines) {
            std::vector<BezierKnot> knots;
            knots.reserve(s.knots.size());
            for (const SplineKnotRecord& k : s.knots)
                knots.emplace_back(k.position, k.tangentIn, k.tangentOut, k.rotation.Normalized());
            built.emplace_back(std::move(knots), s.closed);
        }
        // The new container starts at the identity matrix; the comparison below then places it.
        container_ = SplineContainer(std::move(built));
        built_ = true;
    }
    // Setting the matrix also computes an inverse, so an unmoved object skips it.
    if (!(container_.LocalToWorld() == transform().localToWorldMatrix())) container_.SetLocalToWorld(transform().localToWorldMatrix());
    return container_;
}

}  // namespace engine
