#pragma once
// A spline container on a scene object: the splines are scene data in the object's local
// space, and the container's local-to-world matrix follows the object's transform.
//
//   {"type": "SplineContainer", "fields": {"splines": [
//       {"closed": true, "knots": [{"position": [0, 0, 0], "tangentIn": [-2, 0, 0], "tangentOut": [2, 0, 0]}, ...]}]}}
#include <vector>

#include "engine/core/quaternion.hpp"
#include "engine/core/vector.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/splines/spline_container.hpp"

namespace engine {

struct SplineKnotRecord {
    static constexpr const char* kTypeName = "SplineKnot";
    Vector3 position;
    Vector3 tangentIn;   // in the knot's frame, see BezierKnot
    Vector3 tangentOut;
    Quaternion rotation = Quaternion::Identity();

    static void Reflect(Reflector<SplineKnotRecord>& r) {
        r.Field("position", &SplineKnotRecord::position)
            .Field("tangentIn", &SplineKnotRecord::tangentIn)
            .Field("tangentOut", &SplineKnotRecord::tangentOut)
            .Field("rotation", &SplineKnotRecord::rotation);
    }
};

struct SplineRecord {
    static constexpr const char* kTypeName = "SplineRecord";
    bool closed = false;
    std::vector<SplineKnotRecord> knots;

    static void Reflect(Reflector<SplineRecord>& r) {
        r.Field("closed", &SplineRecord::closed).Field("knots", &SplineRecord::knots);
    }
};

class SplineContainerComponent : public Component {
public:
    static constexpr const char* kTypeName = "SplineContainer";
    static constexpr const char* kDescription = "Holds splines in its object's local space for other components to follow or fill.";

    std::vector<SplineRecord> splines;

    // The splines as a container placed by the transform's current pose. Built from `splines`
    // on first use; call SplinesChanged() after editing `splines` in code.
    const SplineContainer& container();
    void SplinesChanged() { built_ = false; }

    static void Reflect(Reflector<SplineContainerComponent>& r) { r.Field("splines", &SplineContainerComponent::splines); }

private:
    SplineContainer container_;
    bool built_ = false;
};

}  // namespace engine
