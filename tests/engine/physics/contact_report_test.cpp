// First-contact reports: once per new touching pair, with the step's impulse and the approach
// velocity, delivered after the step.
#include <gtest/gtest.h>

#include "physics_scene.hpp"

namespace engine::testing {
namespace {

TEST(ContactReport, FiresOncePerNewPairWithTheStepsImpulse) {
    PhysicsScene s;
    SceneObject& ground = s.Ground();
    auto& groundLog = ground.AddComponent<CollisionLog>();
    Rigidbody& ball = s.Ball("Ball", {0, 1.5f, 0}, 0.5f, 2.0f);
    auto& log = ball.sceneObject().AddComponent<CollisionLog>();
    Vector3 startOfStep;
    ball.sceneObject().AddComponent<FixedStepHook>().fn = [&] { startOfStep = ball.velocity(); };

    int reportStep = -1;
    Vector3 before;
    for (int i = 0; i < 100; ++i) {
        std::size_t n = log.entries.size();
        s.Steps(1);
        if (log.entries.size() > n && reportStep < 0) {
            reportStep = i;
            before = startOfStep;
        }
    }
    ASSERT_EQ(log.entries.size(), 1u) << "resting on the ground is still the same contact";
    ASSERT_EQ(groundLog.entries.size(), 1u);
    const auto& e = log.entries[0];
    EXPECT_GT(reportStep, 5) << "no report while the ball only approaches";
    ASSERT_FALSE(e.contacts.empty());
    EXPECT_NEAR(e.contacts[0].point.y, 0, 0.1f);
    EXPECT_NEAR(e.contacts[0].normal.y, 1, 1e-4) << "from the ground towards the ball";
    EXPECT_EQ(e.contacts[0].thisCollider, ball.GetComponent<SphereCollider>());
    EXPECT_EQ(e.collision.other, &ground);
    EXPECT_EQ(e.collision.rigidbody, nullptr);
    EXPECT_EQ(e.collision.collider, ground.GetComponent<BoxCollider>());

    // The impulse is the momentum change the contact caused in that step:
    // m·(v_after − (v_before + g·dt)), with v_after the velocity seen in the handler.
    Vector3 unresolved = before + Vector3(0, -9.81f, 0) * kDt;
    EXPECT_NEAR(e.collision.relativeVelocity.y, unresolved.y, 1e-4)
        << "the approach, before the solver";
    float expected = ball.mass * (e.velocityInHandler.y - unresolved.y);
    EXPECT_GT(expected, 1.0f);
    EXPECT_NEAR(e.collision.impulse.y, expected, 1e-3f * expected);
    EXPECT_NEAR(e.collision.impulse.x, 0, 1e-4);

    // The ground hears about the same pair once, seen from its side.
    const auto& g = groundLog.entries[0];
    EXPECT_NEAR(g.collision.impulse.y, -e.collision.impulse.y, 1e-5);
    EXPECT_NEAR(g.contacts[0].normal.y, -1, 1e-4);
    EXPECT_EQ(g.collision.rigidbody, &ball);
    EXPECT_NEAR(g.collision.relativeVelocity.y, -unresolved.y, 1e-4);

    // Lifted clear, the pair separates; landing again is a new contact.
    ball.MovePosition({0, 2, 0});
    s.Steps(60);
    EXPECT_EQ(log.entries.size(), 2u);
}

TEST(ContactReport, HandlersMayDeactivateTheirObject) {
    // The ball lands on two kerbs in the same step; its handler switches it off at the first.
    struct Crash : Component {
        int calls = 0;
        void OnCollision(const Collision&) override {
            ++calls;
            sceneObject().SetActive(false);
        }
    };
    PhysicsScene s;
    for (float x : {-0.6f, 0.6f}) {
        SceneObject& kerb = s.world.CreateObject("Kerb");
        kerb.transform().SetPosition({x, 0, 0});
        kerb.AddComponent<BoxCollider>().size = {1, 1, 1};
    }
    SceneObject& o = s.world.CreateObject("Box");
    o.transform().SetPosition({0, 1.6f, 0});
    o.AddComponent<BoxCollider>().size = {2, 0.2f, 0.5f};
    Rigidbody& rb = o.AddComponent<Rigidbody>();
    rb.SetFreezeRotation(true);
    auto& crash = o.AddComponent<Crash>();
    s.Steps(60);
    EXPECT_EQ(crash.calls, 1) << "the second report of that dispatch is dropped";
    EXPECT_FALSE(o.activeInHierarchy());
    EXPECT_EQ(s.physics.bodyCount(), 0);
}

TEST(ContactReport, CompoundChildCollidersReportToTheBodysObject) {
    PhysicsScene s;
    s.Ground();
    SceneObject& root = s.world.CreateObject("Bike");
    root.transform().SetPosition({0, 2, 0});
    Rigidbody& rb = root.AddComponent<Rigidbody>();
    rb.SetFreezeRotation(true);
    auto& rootLog = root.AddComponent<CollisionLog>();
    SceneObject& child = s.world.CreateObject("Rotator", &root.transform());
    child.transform().SetLocalPosition({0, -0.5f, 0});
    auto& cap = child.AddComponent<CapsuleCollider>();
    cap.radius = 0.3f;
    cap.direction = 2;
    auto& childLog = child.AddComponent<CollisionLog>();
    s.Steps(60);
    ASSERT_EQ(rootLog.entries.size(), 1u);
    EXPECT_TRUE(childLog.entries.empty());
    EXPECT_EQ(rootLog.entries[0].contacts[0].thisCollider, &cap);
    EXPECT_NEAR(root.transform().position().y, 0.5f + 0.3f, 0.02f)
        << "the child's capsule carries the body";
}

}  // namespace
}  // namespace engine::testing
