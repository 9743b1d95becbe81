#pragma once
// A job-safe, read-only copy of a spline, evaluated under a matrix (identity for the spline's
// own local space, the container's local-to-world for world space). Copies of a NativeSpline
// share one immutable evaluated spline, so the owner can hand copies to several jobs running at
// once; the data is freed when the owner has disposed its copy and every job has dropped its own.
//
// With a tracker the copy counts as one live allocation of the given kind until then, like any
// other native buffer handed to jobs; the tracker must outlive every copy.
#include <memory>

#include "engine/core/matrix4x4.hpp"
#include "engine/jobs/allocator.hpp"
#include "engine/splines/spline.hpp"
#include "engine/splines/spline_geometry.hpp"

namespace engine {

class NativeSpline {
public:
    NativeSpline() = default;
    explicit NativeSpline(const Spline& spline, const Matrix4x4& transform = Matrix4x4::Identity());
    NativeSpline(const Spline& spline, const Matrix4x4& transform, Allocator allocator, AllocationTracker& tracker);

    bool IsCreated() const { return data_ != nullptr; }
    // Drops this copy's reference; harmless when repeated.
    void Dispose() { data_.reset(); }

    int KnotCount() const { return Geometry().KnotCount(); }
    bool Closed() const { return Geometry().Closed(); }
    int CurveCount() const { return Geometry().CurveCount(); }
    BezierCurve GetCurve(int k) const { return Geometry().GetCurve(k); }
    float GetCurveLength(int k) const { return Geometry().GetCurveLength(k); }
    float GetLength() const { return Geometry().Length(); }
    SplineSample Evaluate(float t) const { return Geometry().Evaluate(t); }
    Vector3 EvaluatePosition(float t) const { return Geometry().EvaluatePosition(t); }
    Bounds GetBounds() const { return Geometry().GetBounds(); }
    SplineNearestPoint GetNearestPoint(Vector3 point, int resolution = 4, int iterations = 2) const {
        return Geometry().GetNearestPoint(point, resolution, iterations);
    }
    float ConvertIndexUnit(float value, PathIndexUnit from, PathIndexUnit to) const {
        return Geometry().ConvertIndexUnit(value, from, to);
    }

    // An empty geometry when not created.
    const SplineGeometry& Geometry() const;

private:
    struct Data;
    std::shared_ptr<const Data> data_;
};

}  // namespace engine
