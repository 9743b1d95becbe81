/*
 * Pins the handedness of the cross product and the edge cases of bounds.
 */
#include <gtest/gtest.h>

#include "engine/core/bounds.hpp"
#include "engine/core/vector.hpp"

using namespace engine;

TEST(Vector3, CrossFollowsTheLeftHandedFrame) {
    EXPECT_EQ(Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward());
}

TEST(Bounds, IntervalsAreClosed) {
    // Built from centre and size: a spans -1 to 1, touching starts at x = 1 and apart at 1.01.
    Bounds a({0, 0, 0}, {2, 2, 2});
    Bounds touching({2, 0, 0}, {2, 2, 2});
    Bounds apart({2.01f, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(a.Intersects(touching));
    EXPECT_FALSE(a.Intersects(apart));
    EXPECT_TRUE(a.Contains({1, 1, 1}));
    EXPECT_FALSE(a.Contains({1.001f, 0, 0}));
    a.Encapsulate(Vector3{3, 0, 0});
    EXPECT_FLOAT_EQ(a.min().x, -1);
    EXPECT_FLOAT_EQ(a.max().x, 3);
}
