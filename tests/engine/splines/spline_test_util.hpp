#pragma once
// Small spline fixtures shared by the spline tests.
#include <cmath>

#include "engine/core/mathf.hpp"
#include "engine/splines/spline.hpp"

namespace splinetest {

using namespace engine;

// A straight 10-unit spline along +x whose handles are very uneven, so equal steps of the curve
// parameter are far from equal steps of distance. The middle knot is turned a quarter about y
// and gives its handles along its own z axis.
inline Spline StraightUneven() {
    Quaternion quarter = Quaternion::AngleAxis(90, Vector3::Up());  // +z -> +x
    return Spline({
        BezierKnot({0, 0, 0}, {}, {0.2f, 0, 0}),
        BezierKnot({3, 0, 0}, {0, 0, -2}, {0, 0, 0.5f}, quarter),
        BezierKnot({10, 0, 0}, {-3, 0, 0}, {}),
    });
}

// Circular arc of `degrees` (a multiple of 45) and radius r about the origin in the xz plane,
// starting on +x and turning toward +z, one Bezier curve per 45 degrees.
inline Spline Arc(float r, int degrees) {
    const int pieces = degrees / 45;
    const float step = 45.0f * mathf::kDeg2Rad;
    const float h = r * 4.0f / 3.0f * std::tan(step / 4.0f);
    Spline s;
    for (int i = 0; i <= pieces; ++i) {
        float a = step * static_cast<float>(i);
        Vector3 p{r * std::cos(a), 0, r * std::sin(a)};
        Vector3 dir{-std::sin(a), 0, std::cos(a)};
        s.Add(BezierKnot(p, dir * -h, dir * h));
    }
    return s;
}

}  // namespace splinetest
