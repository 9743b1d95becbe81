#pragma once
// An editable Bezier spline: knots in the spline's local space and an open or closed flag.
// Queries (curves, lengths, evaluation, bounds, nearest point) go through an evaluated
// SplineGeometry that is rebuilt on the first query after an edit. Because of that lazy rebuild
// a Spline is for one thread at a time; jobs read a NativeSpline copy instead.
#include <span>
#include <vector>

#include "engine/core/bounds.hpp"
#include "engine/core/matrix4x4.hpp"
#include "engine/splines/bezier_curve.hpp"
#include "engine/splines/bezier_knot.hpp"
#include "engine/splines/spline_geometry.hpp"

namespace engine {

class Spline {
public:
    Spline() = default;
    explicit Spline(std::vector<BezierKnot> knots, bool closed = false);

    // ---- knots
    int Count() const { return static_cast<int>(knots_.size()); }
    bool Closed() const { return closed_; }
    void SetClosed(bool closed);
    const std::vector<BezierKnot>& Knots() const { return knots_; }
    const BezierKnot& operator[](int i) const { return knots_[static_cast<size_t>(i)]; }
    void SetKnots(std::vector<BezierKnot> knots);
    void SetKnot(int i, const BezierKnot& knot);
    void Add(const BezierKnot& knot);
    void Insert(int i, const BezierKnot& knot);
    void RemoveAt(int i);
    void Clear();

    // ---- queries in local space (see SplineGeometry for the conventions)
    int CurveCount() const { return Geometry().CurveCount(); }
    BezierCurve GetCurve(int k) const { return Geometry().GetCurve(k); }
    float GetCurveLength(int k) const { return Geometry().GetCurveLength(k); }
    float GetLength() const { return Geometry().Length(); }
    SplineSample Evaluate(float t) const { return Geometry().Evaluate(t); }
    Vector3 EvaluatePosition(float t) const { return Geometry().EvaluatePosition(t); }
    Vector3 EvaluateTangent(float t) const { return Geometry().EvaluateTangent(t); }
    Vector3 EvaluateUp(float t) const { return Geometry().EvaluateUp(t); }
    Bounds GetBounds() const { return Geometry().GetBounds(); }
    SplineNearestPoint GetNearestPoint(Vector3 point, int resolution = 4, int iterations = 2) const {
        return Geometry().GetNearestPoint(point, resolution, iterations);
    }
    float ConvertIndexUnit(float value, PathIndexUnit from, PathIndexUnit to) const {
        return Geometry().ConvertIndexUnit(value, from, to);
    }

    // ---- queries under a matrix (usually the container's local-to-world)
    float GetLength(const Matrix4x4& transform) const;
    Bounds GetBounds(const Matrix4x4& transform) const;

    const SplineGeometry& Geometry() const;

private:
    void Changed() { dirty_ = true; }

    std::vector<BezierKnot> knots_;
    bool closed_ = false;
    mutable SplineGeometry geometry_;
    mutable bool dirty_ = true;
};

}  // namespace engine
