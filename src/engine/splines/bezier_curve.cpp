/*
 * Evaluates a cubic Bezier curve in double precision and rounds to float only when a vector is
 * returned. Point() and Derivative() do the polynomial work: Speed() takes the derivative's
 * length, ArcLength() sums speeds at fixed nodes, and GetBounds() evaluates the curve where
 * AxisExtrema() finds a coordinate turning.
 */
#include "engine/splines/bezier_curve.hpp"

#include <cmath>

namespace engine {

namespace {

struct D3 {
    double x, y, z;
};
D3 ToD(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 ToF(D3 v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }

// Weights the control points by the cubic Bernstein polynomials, which sum to 1; at u = 0.5 they
// are 1/8, 3/8, 3/8 and 1/8.
D3 Point(const BezierCurve& c, double u) {
    D3 a = ToD(c.p0), b = ToD(c.p1), e = ToD(c.p2), d = ToD(c.p3);
    double v = 1.0 - u;
    double w0 = v * v * v, w1 = 3 * v * v * u, w2 = 3 * v * u * u, w3 = u * u * u;
    return {w0 * a.x + w1 * b.x + w2 * e.x + w3 * d.x, w0 * a.y + w1 * b.y + w2 * e.y + w3 * d.y,
            w0 * a.z + w1 * b.z + w2 * e.z + w3 * d.z};
}

// A quadratic blend of the differences between neighbouring control points; at u = 0 it is 3 * (p1
// - p0).
D3 Derivative(const BezierCurve& c, double u) {
    D3 a = ToD(c.p0), b = ToD(c.p1), e = ToD(c.p2), d = ToD(c.p3);
    double v = 1.0 - u;
    double w0 = 3 * v * v, w1 = 6 * v * u, w2 = 3 * u * u;
    return {w0 * (b.x - a.x) + w1 * (e.x - b.x) + w2 * (d.x - e.x),
            w0 * (b.y - a.y) + w1 * (e.y - b.y) + w2 * (d.y - e.y),
            w0 * (b.z - a.z) + w1 * (e.z - b.z) + w2 * (d.z - e.z)};
}

// Interior parameters where one coordinate of the curve has a zero derivative.
int AxisExtrema(double q0, double q1, double q2, double q3, double roots[2]) {
    double d0 = q1 - q0, d1 = q2 - q1, d2 = q3 - q2;
    // A third of the derivative, written as a*u^2 + b*u + c. For 0, 1, 1, 0 this gives a = 0, b =
    // -2, c = 1, and the linear case below finds u = 0.5.
    double a = d0 - 2 * d1 + d2, b = 2 * (d1 - d0), c = d0;
    int n = 0;
    auto keep = [&](double u) {
        // The ends are left out because GetBounds() starts from p0 and p3.
        if (u > 0 && u < 1) roots[n++] = u;
    };
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) > 1e-12) keep(-c / b);
        return n;
    }
    double disc = b * b - 4 * a * c;
    // With no real root the coordinate runs one way along the whole curve.
    if (disc < 0) return 0;
    double s = std::sqrt(disc);
    keep((-b + s) / (2 * a));
    keep((-b - s) / (2 * a));
    return n;
}

}  // namespace

Vector3 BezierCurve::Evaluate(double u) const { return ToF(Point(*this, u)); }

Vector3 BezierCurve::EvaluateDerivative(double u) const { return ToF(Derivative(*this, u)); }

double BezierCurve::Speed(double u) const {
    D3 d = Derivative(*this, u);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

double BezierCurve::ArcLength(double a, double b) const {
    static constexpr double kNodes[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                                         0.9061798459386640};
    static constexpr double kWeights[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                           0.2369268850561891, 0.2369268850561891};
    // Maps the nodes from [-1, 1] onto [a, b]. The weights sum to 2, so a constant speed s gives s
    // * (b - a).
    double half = 0.5 * (b - a), mid = 0.5 * (a + b), sum = 0;
    for (int i = 0; i < 5; ++i) sum += kWeights[i] * Speed(mid + half * kNodes[i]);
    return sum * half;
}

BezierCurve BezierCurve::Transform(const Matrix4x4& m) const {
    return {m.MultiplyPoint3x4(p0), m.MultiplyPoint3x4(p1), m.MultiplyPoint3x4(p2), m.MultiplyPoint3x4(p3)};
}

Bounds BezierCurve::GetBounds() const {
    Vector3 lo = Min(p0, p3), hi = Max(p0, p3);
    for (int axis = 0; axis < 3; ++axis) {
        double roots[2];
        int n = AxisExtrema(p0[axis], p1[axis], p2[axis], p3[axis], roots);
        for (int i = 0; i < n; ++i) {
            // Merging the whole point is harmless to the other axes, since it lies on the curve.
            Vector3 p = Evaluate(roots[i]);
            lo = Min(lo, p);
            hi = Max(hi, p);
        }
    }
    return Bounds::FromMinMax(lo, hi);
}

}  // namespace engine
