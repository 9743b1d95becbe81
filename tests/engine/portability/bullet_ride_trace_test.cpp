// A box released on a slope slides down onto flat ground and comes to rest, simulated by the
// physics engine. The positions are compared with values recorded on x86_64; the arm64 build
// must land within the tolerance. Bullet comes prebuilt from each architecture's packages, with
// that architecture's own choice of fused arithmetic, so the comparison is by tolerance: 2 cm
// on every coordinate, against a slide of 5.4 m (the landing at the foot of the slope spreads
// the last-bit differences most; the builds measured 9 mm apart there).
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/physics/primitive_colliders.hpp"
#include "engine/physics/rigidbody.hpp"
#include "support/test_world.hpp"

namespace engine {
namespace {

constexpr float kTolerance = 0.02f;  // metres

std::vector<Vector3> SlideDown() {
    World world(testing::IsolatedWorldSettings());
    SceneObject& ground = world.CreateObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 10});
    ground.AddComponent<BoxCollider>().size = {20, 1, 40};
    SceneObject& slope = world.CreateObject("Slope");
    slope.transform().SetPositionAndRotation({0, 1.0f, 0}, Quaternion::Euler(20, 0, 0));
    slope.AddComponent<BoxCollider>().size = {4, 0.5f, 6};
    for (SceneObject* o : {&ground, &slope}) o->GetComponent<BoxCollider>()->friction = 0.3f;

    SceneObject& box = world.CreateObject("Box");
    box.transform().SetPositionAndRotation({0, 2.6f, -1.8f}, Quaternion::Euler(20, 0, 0));
    auto& shape = box.AddComponent<BoxCollider>();
    shape.size = {0.6f, 0.3f, 0.6f};
    shape.friction = 0.3f;
    box.AddComponent<Rigidbody>().mass = 2;

    std::vector<Vector3> samples;
    for (int frame = 1; frame <= 400; ++frame) {  // 8 s at 50 frames a second
        world.Tick(0.02f);
        if (frame % 50 == 0) samples.push_back(box.transform().position());
    }
    return samples;
}

TEST(BulletRideTrace, MatchesTheRecordedSlideOnEveryArchitecture) {
    const std::vector<Vector3> recorded = {
#include "bullet_ride_trace.inc"
    };
    const std::vector<Vector3> got = SlideDown();
    ASSERT_EQ(got.size(), 8u);
    if (recorded.empty()) {
        for (const Vector3& p : got) std::printf("    {%.6ff, %.6ff, %.6ff},\n", p.x, p.y, p.z);
        GTEST_SKIP() << "no recorded trace yet";
    }
    ASSERT_EQ(recorded.size(), got.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, recorded[i].x, kTolerance) << "sample " << i;
        EXPECT_NEAR(got[i].y, recorded[i].y, kTolerance) << "sample " << i;
        EXPECT_NEAR(got[i].z, recorded[i].z, kTolerance) << "sample " << i;
    }
    // What the trace shows: the box went down the slope, onto the ground, and stopped there.
    EXPECT_GT(got.back().z, 3.0f);
    EXPECT_NEAR(got.back().y, 0.15f, 0.02f);
    EXPECT_NEAR(got.back().z, got[got.size() - 2].z, 1e-3f) << "at rest by the end";
}

}  // namespace
}  // namespace engine
