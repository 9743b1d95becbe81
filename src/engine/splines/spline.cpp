/*
 * Holds the knots and the closed flag and derives the evaluated geometry from them on demand.
 * Edits call Changed() once the new state is in place, and index checks come before any change, so
 * a bad index throws and leaves the spline as it was.
 */
#include "engine/splines/spline.hpp"

#include <stdexcept>
#include <utility>

namespace engine {

namespace {

void CheckIndex(int i, int limit, const char* what) {
    if (i < 0 || i >= limit) throw std::out_of_range(what);
}

}  // namespace

Spline::Spline(std::vector<BezierKnot> knots, bool closed) : knots_(std::move(knots)), closed_(closed) {}

void Spline::SetClosed(bool closed) {
    if (closed_ == closed) return;
    closed_ = closed;
    Changed();
}

void Spline::SetKnots(std::vector<BezierKnot> knots) {
    knots_ = std::move(knots);
    Changed();
}

void Spline::SetKnot(int i, const BezierKnot& knot) {
    CheckIndex(i, Count(), "spline knot index out of range");
    knots_[static_cast<size_t>(i)] = knot;
    Changed();
}

void Spline::Add(const BezierKnot& knot) {
    knots_.push_back(knot);
    Changed();
}

void Spline::Insert(int i, const BezierKnot& knot) {
    // One more than Count() is allowed, so inserting at i == Count() appends.
    CheckIndex(i, Count() + 1, "spline knot index out of range");
    knots_.insert(knots_.begin() + i, knot);
    Changed();
}

void Spline::RemoveAt(int i) {
    CheckIndex(i, Count(), "spline knot index out of range");
    knots_.erase(knots_.begin() + i);
    Changed();
}

void Spline::Clear() {
    knots_.clear();
    Changed();
}

const SplineGeometry& Spline::Geometry() const {
    // Several edits in a row cost one rebuild, at the next read.
    if (dirty_) {
        geometry_ = SplineGeometry(knots_, closed_);
        dirty_ = false;
    }
    return geometry_;
}

// Builds a fresh geometry on each call and leaves the cached one alone.
float Spline::GetLength(const Matrix4x4& transform) const { return SplineGeometry(knots_, closed_, transform).Length(); }

Bounds Spline::GetBounds(const Matrix4x4& transform) const {
    return SplineGeometry(knots_, closed_, transform).GetBounds();
}

}  // namespace engine
