#pragma once
// The evaluated form of a Bezier spline: its curves, their lengths and a distance table per
// curve, optionally under a transform. Everything is computed at construction and the object is
// never changed afterwards, so any number of threads may read one at the same time.
//
// Curves. A spline of n knots has curve k from knot k to knot k + 1 for k < n - 1; curve n - 1
// runs from the last knot back to knot 0. A closed spline uses all n curves; an open one uses
// the first n - 1 (CurveCount()) and reports length 0 for the closing curve n - 1, which is
// still available through GetCurve so that callers can lay out n curves either way.
//
// Parameter. Evaluation takes a normalised t in [0, 1] proportional to arc length: the curve is
// found by cumulative curve length and the curve parameter by inverting that curve's distance
// table. Open splines clamp t; closed ones wrap it (t and t + 1 are the same point).
//
// Up. The up vector blends the knot rotations along each curve (spherical interpolation by the
// curve parameter) and takes the rotated +y; it is not made orthogonal to the tangent.
#include <limits>
#include <span>
#include <vector>

#include "engine/core/bounds.hpp"
#include "engine/core/matrix4x4.hpp"
#include "engine/core/quaternion.hpp"
#include "engine/core/vector.hpp"
#include "engine/splines/bezier_curve.hpp"
#include "engine/splines/bezier_knot.hpp"
#include "engine/splines/path_index_unit.hpp"

namespace engine {

struct SplineSample {
    Vector3 position;
    Vector3 tangent;  // derivative along the curve, not normalised
    Vector3 up;       // unit length
};

struct SplineNearestPoint {
    Vector3 position;
    float t = 0;  // normalised parameter of `position`
    float distance = std::numeric_limits<float>::infinity();
};

class SplineGeometry {
public:
    // Distance-table segments per curve.
    static constexpr int kTableSegments = 32;

    SplineGeometry() = default;
    // With a transform, the curves, lengths and bounds are those of the transformed spline.
    SplineGeometry(std::span<const BezierKnot> knots, bool closed);
    SplineGeometry(std::span<const BezierKnot> knots, bool closed, const Matrix4x4& transform);

    int KnotCount() const { return static_cast<int>(curves_.size()); }
    bool Closed() const { return closed_; }
    // Curves that make up the spline: n when closed, n - 1 when open, 0 without knots.
    int CurveCount() const { return curveCount_; }

    // Curve k for k in [0, KnotCount()), see the header comment for the closing curve.
    BezierCurve GetCurve(int k) const;
    float GetCurveLength(int k) const;
    float Length() const { return static_cast<float>(length_); }

    SplineSample Evaluate(float t) const;
    Vector3 EvaluatePosition(float t) const;
    Vector3 EvaluateTangent(float t) const;
    Vector3 EvaluateUp(float t) const;

    // Box around every point of the spline (the single knot of a one-knot spline; an empty box
    // at the origin without knots).
    Bounds GetBounds() const;

    // Nearest point of the spline to `point`. The spline is first cut into `resolution` line
    // pieces per curve (1 to 4096, at most 65536 in all), evenly spaced in each curve's own
    // parameter (a plain Bezier evaluation, where steps of t would each need the arc length
    // inverted); each of `iterations` refinements then looks again, in 8 pieces, at the stretch
    // of one piece either side of the best match, narrowing it fourfold, and stops early once
    // that stretch is below 1e-8 of a curve. The answer lies on the spline, with its normalised
    // t. A spline without knots answers an infinite distance.
    SplineNearestPoint GetNearestPoint(Vector3 point, int resolution = 4, int iterations = 2) const;

    // Converts a position along the spline between units. Knot values are clamped to the
    // spline; Normalized and Distance convert linearly.
    float ConvertIndexUnit(float value, PathIndexUnit from, PathIndexUnit to) const;

    // Curve index and curve parameter of a normalised t.
    void Locate(float t, int& curve, double& u) const;

private:
    void Build(std::span<const BezierKnot> knots, bool closed, const Matrix4x4* transform);
    double WrapOrClamp(double t) const;
    double ParameterAtDistance(int curve, double s) const;
    Vector3 TangentAt(int curve, double u) const;
    Vector3 UpAt(int curve, double u) const;
    // Curve parameter space: s in [0, CurveCount()] is curve floor(s) at its parameter s - floor(s),
    // wrapped round a closed spline and clamped on an open one.
    void CurveAt(double s, int& curve, double& u) const;
    // The first pass of GetNearestPoint, `perCurve` pieces per curve: the best s.
    double CoarseScan(Vector3 point, int perCurve) const;
    // The normalised t (arc length) of curve `curve` at its parameter u.
    double NormalizedAt(int curve, double u) const;

    std::vector<BezierCurve> curves_;
    std::vector<Quaternion> rotations_;
    std::vector<double> curveLengths_;
    std::vector<double> curveStarts_;  // CurveCount() + 1 cumulative distances
    std::vector<double> table_;        // per curve: distance at u = i / kTableSegments
    Matrix4x4 upTransform_;
    bool transformed_ = false;
    bool closed_ = false;
    int curveCount_ = 0;
    double length_ = 0;
};

}  // namespace engine
