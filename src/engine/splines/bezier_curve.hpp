#pragma once
// A cubic Bezier curve given by its four control points: it starts at p0 heading toward p1 and
// ends at p3 arriving from p2.
#include "engine/core/bounds.hpp"
#include "engine/core/matrix4x4.hpp"
#include "engine/core/vector.hpp"
#include "engine/splines/bezier_knot.hpp"

namespace engine {

struct BezierCurve {
    Vector3 p0, p1, p2, p3;

    constexpr BezierCurve() = default;
    constexpr BezierCurve(Vector3 a, Vector3 b, Vector3 c, Vector3 d) : p0(a), p1(b), p2(c), p3(d) {}
    // The curve from knot a to knot b: a's outgoing handle, b's incoming handle.
    static BezierCurve FromKnots(const BezierKnot& a, const BezierKnot& b) {
        return {a.position, a.OutHandle(), b.InHandle(), b.position};
    }

    // Position and first derivative at the curve parameter u in [0, 1] (not arc length).
    Vector3 Evaluate(double u) const;
    Vector3 EvaluateDerivative(double u) const;
    double Speed(double u) const;  // |derivative|, in double precision
    // Arc length between parameters a and b (a <= b), by 5-point Gauss-Legendre quadrature.
    double ArcLength(double a, double b) const;
    // Every control point moved by an affine matrix; the moved curve is the moved original.
    BezierCurve Transform(const Matrix4x4& m) const;
    // Tight box: end points plus the interior extrema of each axis.
    Bounds GetBounds() const;

    constexpr bool operator==(const BezierCurve&) const = default;
};

}  // namespace engine
