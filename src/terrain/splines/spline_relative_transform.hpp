#pragma once
// Keeps an object at a fixed offset from a point of a spline, in the spline's own frame (its
// tangent and up there). CaptureOffset records where the object is now; Refresh puts it back
// there after the spline moved. Both are edit-time tools: the values are saved with the scene.
#include "engine/core/quaternion.hpp"
#include "engine/core/vector.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/splines/spline_container_component.hpp"

namespace rivlo {

class SplineRelativeTransform : public engine::Component {
public:
    static constexpr const char* kTypeName = "SplineRelativeTransform";
    static constexpr const char* kDescription = "Keeps its object at a fixed offset from a point of a spline, in the spline's own frame.";

    engine::SplineContainerComponent* splineContainer = nullptr;
    engine::Vector3 offset;                                       // in the spline frame
    engine::Quaternion rotOffset = engine::Quaternion::Identity();
    float T = 0;                                                  // normalised parameter of the frame
    bool keepUpright = false;                                     // only turn about the vertical

    void CaptureOffset();
    void Refresh();

    static void Reflect(engine::Reflector<SplineRelativeTransform>& r) {
        r.Field("splineContainer", &SplineRelativeTransform::splineContainer)
            .Field("offset", &SplineRelativeTransform::offset)
            .Field("rotOffset", &SplineRelativeTransform::rotOffset)
            .Field("T", &SplineRelativeTransform::T)
            .Field("keepUpright", &SplineRelativeTransform::keepUpright);
    }
};

}  // namespace rivlo
