// Rotation conventions the game relies on: left-handed, y up, z forward, angles in degrees,
// Euler applied z, then x, then y.
#include <gtest/gtest.h>

#include "engine/core/quaternion.hpp"

namespace engine {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Rotation, PositiveAnglesTurnClockwiseSeenFromTheAxis) {
    // Yaw +90 turns forward to the right; pitch +90 turns forward down; roll +90 turns right to up.
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), Vector3{0, -1, 0});
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::Right(), Vector3::Up());
    ExpectNear(Quaternion::AngleAxis(90, Vector3::Up()) * Vector3::Forward(), Vector3::Right());
}

TEST(Rotation, EulerAnglesRoundTripInZeroTo360) {
    const Vector3 cases[] = {{10, 20, 30}, {350, 5, 0}, {0, 270, 45}, {80, 180, 300}, {0, 0, 0}};
    for (Vector3 e : cases) {
        Vector3 back = Quaternion::Euler(e).EulerAngles();
        // The same rotation, whatever the representation.
        ExpectNear(Quaternion::Euler(back) * Vector3{1, 2, 3}, Quaternion::Euler(e) * Vector3{1, 2, 3}, 1e-3f);
        EXPECT_GE(back.x, 0);
        EXPECT_LT(back.x, 360);
        ExpectNear(back, e, 2e-3f);
    }
}

TEST(Rotation, LookRotationPointsForwardAndKeepsUpright) {
    Quaternion q = Quaternion::LookRotation(Vector3{1, 0, 1});
    ExpectNear(q * Vector3::Forward(), Vector3{1, 0, 1}.Normalized());
    ExpectNear(q * Vector3::Up(), Vector3::Up());
    // Degenerate inputs give a valid rotation, not NaN.
    Quaternion zero = Quaternion::LookRotation(Vector3{0, 0, 0});
    EXPECT_EQ(zero, Quaternion::Identity());
    Quaternion straightUp = Quaternion::LookRotation(Vector3::Up());
    ExpectNear(straightUp * Vector3::Forward(), Vector3::Up());
}

TEST(Rotation, SlerpClampsAndUnclampedExtrapolates) {
    Quaternion a = Quaternion::Identity();
    Quaternion b = Quaternion::Euler(0, 90, 0);
    ExpectNear(Quaternion::Slerp(a, b, 0.5f).EulerAngles(), Vector3{0, 45, 0});
    EXPECT_EQ(Quaternion::Slerp(a, b, 2.0f), Quaternion::Slerp(a, b, 1.0f));
    ExpectNear(Quaternion::SlerpUnclamped(a, b, 1.5f).EulerAngles(), Vector3{0, 135, 0}, 1e-3f);
    ExpectNear(Quaternion::RotateTowards(a, b, 30).EulerAngles(), Vector3{0, 30, 0}, 1e-3f);
}

}  // namespace
}  // namespace engine
