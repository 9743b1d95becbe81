// Both builds compile with -ffp-contract=off. Were a*b - c*d fused into one instruction (g++ does so
// on aarch64 by default, never on baseline x86_64), results that are exact by construction pick up
// the rounding error of one product and the two architectures would drift apart.
#include <gtest/gtest.h>

#include "engine/core/quaternion.hpp"
#include "engine/core/vector.hpp"

using namespace engine;

namespace {
// Axes with long mantissas, so that each product a*b is inexact in single precision.
const Vector3 kAxes[] = {
    {0.1f, 0.7f, 1.3f},
    {-3.3f, 0.123456f, 2.71828f},
    {1.0f / 3.0f, 2.0f / 7.0f, -5.0f / 11.0f},
    {1234.567f, -0.000321f, 98.76543f},
};
}  // namespace

TEST(FpContraction, CrossOfParallelCopiesIsExactlyZero) {
    for (Vector3 a : kAxes) {
        // Two separate loads, so that the compiler cannot see the operands are equal and fold them.
        volatile float coords[3] = {a.x, a.y, a.z};
        Vector3 v{coords[0], coords[1], coords[2]};
        Vector3 w{coords[0], coords[1], coords[2]};
        EXPECT_EQ(Cross(v, w), Vector3::Zero()) << a.x << ", " << a.y << ", " << a.z;
    }
}

TEST(FpContraction, RotationLeavesItsOwnAxisExactlyUnchanged) {
    // q * u with u the vector part of q: u x u is zero without fusion, so u comes back bit for bit.
    // This runs the engine library's own code, which must be built with the same option.
    for (Vector3 a : kAxes) {
        for (float degrees : {10.0f, 75.0f, 200.0f}) {
            Quaternion q = Quaternion::AngleAxis(degrees, a);
            Vector3 u{q.x, q.y, q.z};
            EXPECT_EQ(q * u, u) << degrees << " deg about " << a.x << ", " << a.y << ", " << a.z;
        }
    }
}
