/*
 * Ties an object to a frame on the container's first spline. CaptureOffset must run before Refresh
 * gives a useful result: it stores T, offset and rotOffset, and Refresh evaluates the frame at
 * that same T and applies them. Both return without change when the container or its first spline
 * is missing or has no knots.
 */
#include "terrain/splines/spline_relative_transform.hpp"

#include <cmath>

#include "engine/core/matrix4x4.hpp"
#include "engine/scene/transform.hpp"
#include "engine/splines/spline_container_component.hpp"

namespace rivlo {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

namespace {

// The threshold is the smallest normal float, so a vanishing tangent gives zero instead of a
// division by zero.
Vector3 NormalizeOrZero(Vector3 v) {
    const float sq = v.SqrLength();
    return sq > 1.1754944e-38f ? v * (1.0f / std::sqrt(sq)) : Vector3{};
}

struct Frame {
    Quaternion rotation;
    Matrix4x4 matrix;  // frame to container space
};

// The frame's forward axis is the cross product of tangent and up, so it points sideways from the
// spline, not along it.
Frame FrameAt(const engine::Spline& spline, float t) {
    const engine::SplineSample s = spline.Evaluate(t);
    const Vector3 tangent = NormalizeOrZero(s.tangent);
    const Vector3 up = NormalizeOrZero(s.up);
    const Quaternion f = Quaternion::LookRotation(engine::Cross(tangent, up), up);
    return {f, Matrix4x4::TRS(s.position, f, {1, 1, 1})};
}

}  // namespace

void SplineRelativeTransform::CaptureOffset() {
    if (!splineContainer) return;
    const engine::SplineContainer& sc = splineContainer->container();
    const engine::Spline* spline = sc.FirstSpline();
    if (!spline || spline->Count() == 0) return;
    const Vector3 p = sc.WorldToLocal().MultiplyPoint3x4(transform().position());
    T = spline->GetNearestPoint(p, 128, 128).t;
    const Frame frame = FrameAt(*spline, T);
    offset = frame.matrix.Inverse().MultiplyPoint3x4(p);
    // With the frame rotation on the right here and in Refresh, an unmoved spline gives back the
    // captured rotation.
    rotOffset = transform().rotation() * frame.rotation.Inverse();
}

void SplineRelativeTransform::Refresh() {
    if (!splineContainer) return;
    const engine::SplineContainer& sc = splineContainer->container();
    const engine::Spline* spline = sc.FirstSpline();
    if (!spline || spline->Count() == 0) return;
    const Frame frame = FrameAt(*spline, T);
    const Vector3 world = sc.LocalToWorld().MultiplyPoint3x4(frame.matrix.MultiplyPoint3x4(offset));
    Quaternion rotation = rotOffset * frame.rotation;
    if (keepUpright) rotation = Quaternion::Euler(0, rotation.EulerAngles().y, 0);
    transform().SetPositionAndRotation(world, rotation);
}

}  // namespace rivlo
