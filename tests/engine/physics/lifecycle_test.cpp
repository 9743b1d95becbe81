// Bodies, colliders and joints coming and going while the world runs.
#include <gtest/gtest.h>

#include "physics_scene.hpp"

namespace engine::testing {
namespace {

TEST(Lifecycle, RemovingTheBodyLeavesItsCollidersStatic) {
    PhysicsScene s;
    Rigidbody& rb = s.Ball("Ball", {0, 5, 0});
    s.Steps(5);
    s.world.Destroy(rb);
    s.Steps(1);  // destruction happens at the end of the frame
    SceneObject* ball = s.world.Find("Ball");
    ASSERT_NE(ball, nullptr);
    float y = ball->transform().position().y;
    s.Steps(5);
    EXPECT_EQ(s.physics.bodyCount(), 0);
    EXPECT_EQ(s.physics.staticColliderCount(), 1);
    EXPECT_NEAR(ball->transform().position().y, y, 1e-6) << "nothing moves it any more";
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(s.world, {0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(&hit.collider->sceneObject(), ball);
    EXPECT_EQ(hit.collider->attachedRigidbody(), nullptr);
}

TEST(Lifecycle, CollidersJoinAtTheEndOfTheFrameEvenWithoutAStep) {
    // Props spawned in a frame join in it, so a frame without a fixed step (a short one here)
    // does not leave them for the next frame's step along with that frame's own.
    PhysicsScene s;
    s.world.CreateObject("Prop").AddComponent<BoxCollider>();
    s.world.Tick(kDt / 4);
    EXPECT_EQ(s.physics.staticColliderCount(), 1);
    SceneObject& body = s.world.CreateObject("Body");
    body.AddComponent<SphereCollider>();
    body.AddComponent<Rigidbody>();
    s.world.Tick(kDt / 4);
    EXPECT_EQ(s.physics.bodyCount(), 1);
}

TEST(Lifecycle, BodiesMadeInACollisionHandlerTakeTheVelocityGivenThere) {
    // Like a crash: the handler spawns a body with the crashed body's velocity and switches the
    // crashed one off.
    struct Crash : Component {
        Rigidbody* spawned = nullptr;
        Vector3 inherited;
        void OnCollision(const Collision&) override {
            if (spawned) return;
            auto* rb = GetComponent<Rigidbody>();
            inherited = rb->velocity() + Vector3(0, 0, 4);
            SceneObject& o = world().CreateObject("Dummy");
            o.transform().SetPosition(transform().position() + Vector3(0, 3, 0));
            o.AddComponent<SphereCollider>().radius = 0.25f;
            spawned = &o.AddComponent<Rigidbody>();
            spawned->SetVelocity(inherited);
            sceneObject().SetActive(false);
        }
    };
    PhysicsScene s;
    s.Ground();
    Rigidbody& bike = s.Ball("Bike", {0, 1, 0});
    auto& crash = bike.sceneObject().AddComponent<Crash>();
    s.Steps(30);
    ASSERT_NE(crash.spawned, nullptr);
    EXPECT_FALSE(bike.sceneObject().activeInHierarchy());
    EXPECT_EQ(s.physics.bodyCount(), 1);
    // Its first step starts from the inherited velocity.
    s.Steps(1);
    EXPECT_GT(crash.spawned->velocity().z, 3.9f);
    EXPECT_GT(crash.spawned->position().z, 0.07f);
}

TEST(Lifecycle, DestroyingAJointsPartnerFreesTheOtherBone) {
    PhysicsScene s;
    Rigidbody& upper = s.Ball("Upper", {0, 10, 0}, 0.2f);
    upper.isKinematic = true;
    Rigidbody& lower = s.Ball("Lower", {0, 9, 0}, 0.2f);
    auto& joint = lower.sceneObject().AddComponent<CharacterJoint>();
    joint.connectedBody = &upper;
    joint.anchor = {0, 1, 0};
    s.Steps(20);
    EXPECT_NEAR(lower.position().y, 9, 0.05f) << "held by the joint";
    s.world.Destroy(upper.sceneObject());
    s.Steps(50);
    EXPECT_EQ(joint.connectedBody, nullptr);
    EXPECT_LT(lower.position().y, 5.0f) << "falls freely, not held to the world";
}

}  // namespace
}  // namespace engine::testing
