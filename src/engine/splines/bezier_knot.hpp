#pragma once
// One control knot of a Bezier spline. The tangents are given in the knot's own frame (turned
// by `rotation`), so rotating a knot turns its handles with it: the outgoing handle of a knot
// at p sits at p + rotation * tangentOut, its incoming handle at p + rotation * tangentIn.
// The knot's up direction (rotation * +y) is what the spline's up vector is blended from.
#include "engine/core/quaternion.hpp"
#include "engine/core/vector.hpp"

namespace engine {

struct BezierKnot {
    Vector3 position;
    Vector3 tangentIn;
    Vector3 tangentOut;
    Quaternion rotation;

    constexpr BezierKnot() = default;
    constexpr BezierKnot(Vector3 p, Vector3 in, Vector3 out, Quaternion r = Quaternion::Identity())
        : position(p), tangentIn(in), tangentOut(out), rotation(r) {}
    constexpr explicit BezierKnot(Vector3 p) : position(p) {}

    Vector3 InHandle() const { return position + rotation * tangentIn; }
    Vector3 OutHandle() const { return position + rotation * tangentOut; }
    constexpr bool operator==(const BezierKnot&) const = default;
};

}  // namespace engine
