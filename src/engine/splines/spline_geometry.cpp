/*
 * Evaluates a Bezier spline by arc length and finds the point on it nearest to a given one.
 * Build() fills the curves, the distance tables and the cumulative curve starts once, and the
 * const queries read them. Evaluation turns t into a distance, Locate() picks the curve by binary
 * search and ParameterAtDistance() inverts that curve's table. The nearest-point search works in
 * curve parameter space instead, where s is the curve index plus u, and turns its result into t at
 * the end through NormalizedAt().
 */
#include "engine/splines/spline_geometry.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A row holds both ends of every segment, so 32 segments need 33 entries.
constexpr int kRow = SplineGeometry::kTableSegments + 1;

// Squared distance from p to the segment ab and the fraction of the closest point along it.
double SegmentDistanceSq(Vector3 p, Vector3 a, Vector3 b, double& fraction) {
    double abx = b.x - a.x, aby = b.y - a.y, abz = b.z - a.z;
    double apx = p.x - a.x, apy = p.y - a.y, apz = p.z - a.z;
    double len2 = abx * abx + aby * aby + abz * abz;
    // A segment of zero length has no direction to project on; fraction 0 measures the distance to
    // a.
    double f = len2 > 0 ? (apx * abx + apy * aby + apz * abz) / len2 : 0.0;
    f = std::clamp(f, 0.0, 1.0);
    fraction = f;
    double dx = apx - abx * f, dy = apy - aby * f, dz = apz - abz * f;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

SplineGeometry::SplineGeometry(std::span<const BezierKnot> knots, bool closed) { Build(knots, closed, nullptr); }

SplineGeometry::SplineGeometry(std::span<const BezierKnot> knots, bool closed, const Matrix4x4& transform) {
    Build(knots, closed, &transform);
}

void SplineGeometry::Build(std::span<const BezierKnot> knots, bool closed, const Matrix4x4* transform) {
    const int n = static_cast<int>(knots.size());
    closed_ = closed;
    curveCount_ = n == 0 ? 0 : (closed ? n : n - 1);
    transformed_ = transform != nullptr;
    if (transform) upTransform_ = *transform;

    // These arrays have one entry per knot, not per curve in use, so an open spline's closing
    // curve gets a slot too. The length pass below stops at curveCount_ and leaves that slot's
    // length at 0.
    curves_.resize(static_cast<size_t>(n));
    rotations_.resize(static_cast<size_t>(n));
    curveLengths_.assign(static_cast<size_t>(n), 0.0);
    table_.assign(static_cast<size_t>(n) * kRow, 0.0);
    for (int k = 0; k < n; ++k) {
        const BezierKnot& a = knots[static_cast<size_t>(k)];
        const BezierKnot& b = knots[static_cast<size_t>((k + 1) % n)];
        BezierCurve c = BezierCurve::FromKnots(a, b);
        curves_[static_cast<size_t>(k)] = transform ? c.Transform(*transform) : c;
        rotations_[static_cast<size_t>(k)] = a.rotation.Normalized();
    }
    // The extra entry makes back() the total length, and 0 when there are no curves. Curve lengths
    // 2, 3 and 5 give starts 0, 2, 5 and 10.
    curveStarts_.assign(static_cast<size_t>(curveCount_) + 1, 0.0);
    for (int k = 0; k < curveCount_; ++k) {
        const BezierCurve& c = curves_[static_cast<size_t>(k)];
        double* row = &table_[static_cast<size_t>(k) * kRow];
        // A running sum: row[0] stays 0 from the assign above and row[32] ends up as the length of
        // the whole curve. Rows must keep rising from 0 for the binary searches on them to work.
        for (int i = 0; i < kTableSegments; ++i)
            row[i + 1] = row[i] + c.ArcLength(static_cast<double>(i) / kTableSegments,
                                              static_cast<double>(i + 1) / kTableSegments);
        curveLengths_[static_cast<size_t>(k)] = row[kTableSegments];
        curveStarts_[static_cast<size_t>(k) + 1] = curveStarts_[static_cast<size_t>(k)] + row[kTableSegments];
    }
    length_ = curveStarts_.back();
}

BezierCurve SplineGeometry::GetCurve(int k) const {
    if (k < 0 || k >= KnotCount()) return {};
    return curves_[static_cast<size_t>(k)];
}

float SplineGeometry::GetCurveLength(int k) const {
    if (k < 0 || k >= curveCount_) return 0.0f;
    return static_cast<float>(curveLengths_[static_cast<size_t>(k)]);
}

double SplineGeometry::WrapOrClamp(double t) const {
    if (closed_) {
        // Values already in range are left alone, so t = 1 stays at the end of the last curve
        // instead of jumping to 0. Outside it, 1.25 becomes 0.25 and -0.25 becomes 0.75.
        if (t < 0.0 || t > 1.0) t -= std::floor(t);
        return t;
    }
    return std::clamp(t, 0.0, 1.0);
}

void SplineGeometry::Locate(float tf, int& curve, double& u) const {
    curve = 0;
    u = 0;
    if (curveCount_ == 0) return;
    double t = WrapOrClamp(tf);
    if (length_ <= 0) {
        // Every knot in one place: spread t evenly over the curves.
        double x = t * curveCount_;
        // With 4 curves, t = 0.625 gives x = 2.5, which is curve 2 at u = 0.5. At t = 1, x equals
        // the curve count, and the min keeps the index on the last curve with u = 1.
        curve = std::min(static_cast<int>(x), curveCount_ - 1);
        u = std::clamp(x - curve, 0.0, 1.0);
        return;
    }
    // With starts 0, 2, 5 and 10, t = 0.35 gives d = 3.5. The first start beyond it is 5 at index
    // 2, so the curve is 1, with 1.5 left to travel along it. The search leaves out the final
    // total, so d = 10 still lands on the last curve.
    double d = t * length_;
    auto first = curveStarts_.begin();
    // Last curve starting at or before d; equal starts skip to the curve that has length.
    curve = static_cast<int>(std::upper_bound(first, first + curveCount_, d) - first) - 1;
    curve = std::clamp(curve, 0, curveCount_ - 1);
    u = ParameterAtDistance(curve, d - curveStarts_[static_cast<size_t>(curve)]);
}

double SplineGeometry::ParameterAtDistance(int curve, double s) const {
    double len = curveLengths_[static_cast<size_t>(curve)];
    // The ends are answered directly, so the table search below runs with s strictly between 0 and
    // the curve's length.
    if (len <= 0 || s <= 0) return 0.0;
    if (s >= len) return 1.0;
    const double* row = &table_[static_cast<size_t>(curve) * kRow];
    int i = static_cast<int>(std::upper_bound(row, row + kRow, s) - row) - 1;
    i = std::clamp(i, 0, kTableSegments - 1);
    double lo = static_cast<double>(i) / kTableSegments, hi = static_cast<double>(i + 1) / kTableSegments;
    double span = row[i + 1] - row[i];
    // First guess by linear interpolation: segment 8 covers u from 0.25 to 0.28125, so an s
    // halfway between its two table distances starts at u = 0.265625.
    double u = span > 0 ? lo + (s - row[i]) / span * (hi - lo) : lo;
    // Safeguarded Newton on the exact arc length from the table entry: the table alone is a
    // piecewise-linear guess, and evenly spaced t must give evenly spaced points.
    const BezierCurve& c = curves_[static_cast<size_t>(curve)];
    const double segStart = lo;
    // The tolerance grows with the curve's length, as rounding in the distances does, and the 1
    // keeps it from vanishing on very short curves.
    const double tolerance = 1e-10 * (1.0 + len);
    for (int iter = 0; iter < 12; ++iter) {
        // The signed distance error at u. Only the stretch from the segment start is integrated,
        // since row[i] already holds everything before it. Arc length does not decrease with u, so
        // the sign tells which end of the bracket to move.
        double f = row[i] + c.ArcLength(segStart, u) - s;
        if (std::fabs(f) <= tolerance) break;
        if (f > 0)
            hi = u;
        else
            lo = u;
        double speed = c.Speed(u);
        // Speed is the derivative of arc length by u, which makes this a Newton step. Where the
        // speed is almost 0 the division would throw u far off, so the bracket is halved instead.
        double next = speed > 1e-12 ? u - f / speed : 0.5 * (lo + hi);
        // A step that leaves the bracket is replaced by its midpoint. The negated test also
        // catches NaN, which fails both comparisons.
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        u = next;
    }
    return u;
}

Vector3 SplineGeometry::TangentAt(int curve, double u) const {
    const BezierCurve& c = curves_[static_cast<size_t>(curve)];
    Vector3 d = c.EvaluateDerivative(u);
    if (d.SqrLength() > 1e-12f) return d;
    // A handle collapsed onto its knot: the derivative vanishes there, but the curve still
    // leaves the knot in a definite direction. Use a small central difference instead.
    constexpr double h = 1e-3;
    // The window is cut off at the curve's ends, so at u = 0 it runs from 0 to 0.001. Dividing by
    // the actual width b - a keeps the scale of a derivative.
    double a = std::max(0.0, u - h), b = std::min(1.0, u + h);
    return (c.Evaluate(b) - c.Evaluate(a)) / static_cast<float>(b - a);
}

Vector3 SplineGeometry::UpAt(int curve, double u) const {
    const int n = KnotCount();
    // The modulo lets the closing curve blend from the last knot's rotation back to that of knot
    // 0.
    Quaternion q = Quaternion::Slerp(rotations_[static_cast<size_t>(curve)],
                                     rotations_[static_cast<size_t>((curve + 1) % n)], static_cast<float>(u));
    Vector3 up = q * Vector3::Up();
    if (transformed_) {
        // If the matrix flattens the up vector to nothing, the unmoved one is kept, so that
        // callers still get a direction.
        Vector3 moved = upTransform_.MultiplyVector(up).Normalized();
        if (moved.SqrLength() > 0) up = moved;
    }
    return up;
}

SplineSample SplineGeometry::Evaluate(float t) const {
    const int n = KnotCount();
    if (n == 0) return {{}, {}, Vector3::Up()};
    if (curveCount_ == 0) {
        // One knot: a point. Its curve n - 1 starts and ends at that knot.
        return {curves_[0].p0, {}, UpAt(0, 0.0)};
    }
    int k;
    double u;
    Locate(t, k, u);
    return {curves_[static_cast<size_t>(k)].Evaluate(u), TangentAt(k, u), UpAt(k, u)};
}

Vector3 SplineGeometry::EvaluatePosition(float t) const {
    if (KnotCount() == 0) return {};
    if (curveCount_ == 0) return curves_[0].p0;
    int k;
    double u;
    Locate(t, k, u);
    return curves_[static_cast<size_t>(k)].Evaluate(u);
}

Vector3 SplineGeometry::EvaluateTangent(float t) const { return Evaluate(t).tangent; }

Vector3 SplineGeometry::EvaluateUp(float t) const { return Evaluate(t).up; }

Bounds SplineGeometry::GetBounds() const {
    if (KnotCount() == 0) return {};
    if (curveCount_ == 0) return Bounds(curves_[0].p0, {});
    Bounds b = curves_[0].GetBounds();
    for (int k = 1; k < curveCount_; ++k) b.Encapsulate(curves_[static_cast<size_t>(k)].GetBounds());
    return b;
}

void SplineGeometry::CurveAt(double s, int& curve, double& u) const {
    const double n = curveCount_;
    if (closed_) {
        // Refinement windows may reach past the seam of a closed spline, and this brings them
        // back: with 4 curves, s = -0.5 becomes 3.5 and s = 4 becomes 0.
        s -= std::floor(s / n) * n;
    } else {
        s = std::clamp(s, 0.0, n);
    }
    curve = std::min(static_cast<int>(s), curveCount_ - 1);
    u = std::clamp(s - curve, 0.0, 1.0);
}

double SplineGeometry::NormalizedAt(int curve, double u) const {
    // Without any length, t is spread evenly over the curves, matching what Locate() does in that
    // case.
    if (length_ <= 0) return (curve + u) / curveCount_;
    const double start = curveStarts_[static_cast<size_t>(curve)];
    if (u <= 0) return start / length_;
    if (u >= 1) return curveStarts_[static_cast<size_t>(curve) + 1] / length_;
    const double* row = &table_[static_cast<size_t>(curve) * kRow];
    // For u = 0.3, u * 32 = 9.6 picks entry 9, the distance at 0.28125. Only the remaining 0.01875
    // of the parameter is then integrated.
    const int i = std::min(static_cast<int>(u * kTableSegments), kTableSegments - 1);
    const double along = row[i] + curves_[static_cast<size_t>(curve)].ArcLength(static_cast<double>(i) / kTableSegments, u);
    return (start + along) / length_;
}

namespace {
// Squared distance from p to the box around a curve's control points, which holds the whole
// curve and every chord between two of its points.
double ControlBoxDistanceSq(Vector3 p, const BezierCurve& c) {
    double d2 = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const float v[4] = {c.p0[axis], c.p1[axis], c.p2[axis], c.p3[axis]};
        const double lo = std::min({v[0], v[1], v[2], v[3]}), hi = std::max({v[0], v[1], v[2], v[3]});
        const double x = p[axis];
        // How far p lies outside the box along this axis, 0 when within it. A point inside the box
        // therefore gets distance 0 and its curve is not skipped.
        const double out = x < lo ? lo - x : (x > hi ? x - hi : 0.0);
        d2 += out * out;
    }
    return d2;
}
}  // namespace

double SplineGeometry::CoarseScan(Vector3 point, int perCurve) const {
    // The same pieces as one pass over [0, CurveCount()], but a curve whose control box lies
    // farther than a point already known on the spline cannot hold the best piece, nor tie with
    // it, and is skipped. The knots give that first bound.
    double bound = std::numeric_limits<double>::infinity();
    for (int k = 0; k <= curveCount_; ++k) {
        // The last round takes the end point of the last curve, which on an open spline starts no
        // curve of its own.
        const Vector3 knot = k < curveCount_ ? curves_[static_cast<size_t>(k)].p0 : curves_[static_cast<size_t>(k - 1)].p3;
        const double dx = static_cast<double>(point.x) - knot.x, dy = static_cast<double>(point.y) - knot.y,
                     dz = static_cast<double>(point.z) - knot.z;
        bound = std::min(bound, dx * dx + dy * dy + dz * dz);
    }
    const double step = 1.0 / perCurve;
    double bestS = 0, bestDistSq = std::numeric_limits<double>::infinity();
    for (int k = 0; k < curveCount_; ++k) {
        const BezierCurve& c = curves_[static_cast<size_t>(k)];
        // Slack for rounding: skipping must never change the answer.
        if (ControlBoxDistanceSq(point, c) > std::min(bound, bestDistSq) * (1 + 1e-5) + 1e-6) continue;
        Vector3 a = c.Evaluate(0.0);
        for (int j = 1; j <= perCurve; ++j) {
            const Vector3 b = c.Evaluate(j * step);
            double f;
            const double d2 = SegmentDistanceSq(point, a, b, f);
            // The strict comparison keeps the earliest piece when two are equally near.
            if (d2 < bestDistSq) {
                bestDistSq = d2;
                // With step 0.25, a hit halfway along piece j = 3 of curve 2 gives s = 2 + 0.25 *
                // 2.5 = 2.625.
                bestS = k + step * (j - 1 + f);
            }
            a = b;
        }
    }
    return bestS;
}

SplineNearestPoint SplineGeometry::GetNearestPoint(Vector3 point, int resolution, int iterations) const {
    SplineNearestPoint best;
    if (KnotCount() == 0) return best;
    if (curveCount_ == 0) {
        best.position = curves_[0].p0;
        best.distance = Distance(point, best.position);
        return best;
    }
    // The product is formed in 64 bits, since 4096 pieces times a large curve count could overflow
    // an int before the cap applies.
    const long long wanted = static_cast<long long>(std::clamp(resolution, 1, 4096)) * curveCount_;
    const int pieces = static_cast<int>(std::min<long long>(wanted, 1 << 16));
    auto at = [this](double s) {
        int k;
        double u;
        CurveAt(s, k, u);
        return curves_[static_cast<size_t>(k)].Evaluate(u);
    };

    // One pass over [lo, hi] in `count` line pieces; returns the best s on that polyline.
    auto scan = [&](double lo, double hi, int count) {
        double step = (hi - lo) / count, bestS = lo;
        double bestDistSq = std::numeric_limits<double>::infinity();
        Vector3 a = at(lo);
        for (int i = 1; i <= count; ++i) {
            Vector3 b = at(lo + step * i);
            double f;
            double d2 = SegmentDistanceSq(point, a, b, f);
            if (d2 < bestDistSq) {
                bestDistSq = d2;
                bestS = lo + step * (i - 1 + f);
            }
            a = b;
        }
        return bestS;
    };

    const double n = curveCount_;
    // CoarseScan() needs a whole number of pieces per curve, which the cap can spoil: 20 curves at
    // 4096 want 81920 pieces, get 65536, and that does not divide by 20. The plain scan then
    // covers the spline without regard to curve borders.
    double s = pieces % curveCount_ == 0 ? CoarseScan(point, pieces / curveCount_) : scan(0.0, n, pieces);
    double half = n / pieces;
    constexpr int kRefinePieces = 8;
    for (int it = 0; it < iterations && half > 1e-8; ++it) {
        // The window reaches one piece to each side of the match. With half = 0.25 it is 0.5 wide,
        // and its 8 pieces give a next half of 0.0625. On a closed spline it may cross the seam,
        // because CurveAt() wraps s.
        double lo = s - half, hi = s + half;
        if (!closed_) {
            lo = std::max(lo, 0.0);
            hi = std::min(hi, n);
        }
        if (hi <= lo) break;
        s = scan(lo, hi, kRefinePieces);
        half = (hi - lo) / kRefinePieces;
    }
    int k;
    double u;
    CurveAt(s, k, u);
    double t = NormalizedAt(k, u);
    // On a closed spline t = 1 is the same point as t = 0, so the end of the last curve is
    // reported as 0.
    if (closed_ && t >= 1.0) t = 0.0;
    best.t = static_cast<float>(t);
    best.position = curves_[static_cast<size_t>(k)].Evaluate(u);
    // Measured to the point on the curve itself, not to the line pieces used in the search, so
    // that distance and position agree.
    best.distance = Distance(point, best.position);
    return best;
}

float SplineGeometry::ConvertIndexUnit(float value, PathIndexUnit from, PathIndexUnit to) const {
    if (from == to) return value;
    // Everything goes through the normalised parameter.
    double t = value;
    switch (from) {
        case PathIndexUnit::Normalized: break;
        case PathIndexUnit::Distance: t = length_ > 0 ? value / length_ : 0.0; break;
        case PathIndexUnit::Knot: {
            if (curveCount_ == 0) {
                t = 0;
                break;
            }
            double v = std::clamp(static_cast<double>(value), 0.0, static_cast<double>(curveCount_));
            int k = std::min(static_cast<int>(v), curveCount_ - 1);
            // The fraction of a knot value counts arc length, not the Bezier parameter. With
            // starts 0, 2, 5 and 10, a value of 1.5 means distance 2 + 0.5 * 3 = 3.5, so t = 0.35.
            double f = v - k;
            if (length_ > 0)
                t = (curveStarts_[static_cast<size_t>(k)] + f * curveLengths_[static_cast<size_t>(k)]) / length_;
            else
                t = v / curveCount_;
            break;
        }
    }
    switch (to) {
        case PathIndexUnit::Normalized: return static_cast<float>(t);
        case PathIndexUnit::Distance: return static_cast<float>(t * length_);
        case PathIndexUnit::Knot: {
            if (curveCount_ == 0) return 0.0f;
            t = std::clamp(t, 0.0, 1.0);
            if (length_ <= 0) return static_cast<float>(t * curveCount_);
            double d = t * length_;
            auto first = curveStarts_.begin();
            // The same search as in Locate(), so both choose the same curve. Distance 3.5 in the
            // example above falls on curve 1 with f = 1.5 / 3, giving back 1.5.
            int k = static_cast<int>(std::upper_bound(first, first + curveCount_, d) - first) - 1;
            k = std::clamp(k, 0, curveCount_ - 1);
            double len = curveLengths_[static_cast<size_t>(k)];
            double f = len > 0 ? std::clamp((d - curveStarts_[static_cast<size_t>(k)]) / len, 0.0, 1.0) : 0.0;
            return static_cast<float>(k + f);
        }
    }
    return value;
}

}  // namespace engine
