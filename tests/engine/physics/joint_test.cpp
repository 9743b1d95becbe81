// Joints between two bodies: the character joint's limits and the fixed joint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/mathf.hpp"
#include "physics_scene.hpp"

namespace engine::testing {
namespace {

struct Limb {
    Rigidbody* parent;
    Rigidbody* child;
    CharacterJoint* joint;
};

// A kinematic upper bone at the origin and a lower bone along +x hinged at the origin.
Limb MakeLimb(PhysicsScene& s) {
    SceneObject& upper = s.world.CreateObject("Upper");
    upper.transform().SetPosition({-0.5f, 0, 0});
    upper.AddComponent<BoxCollider>().size = {0.8f, 0.2f, 0.2f};
    Rigidbody& p = upper.AddComponent<Rigidbody>();
    p.isKinematic = true;
    SceneObject& lower = s.world.CreateObject("Lower");
    lower.transform().SetPosition({0.6f, 0, 0});
    auto& cap = lower.AddComponent<CapsuleCollider>();
    cap.direction = 0;
    cap.radius = 0.1f;
    cap.height = 1;
    Rigidbody& c = lower.AddComponent<Rigidbody>();
    c.useGravity = false;
    c.angularDrag = 0;
    auto& j = lower.AddComponent<CharacterJoint>();
    j.connectedBody = &p;
    j.anchor = {-0.6f, 0, 0};
    j.axis = {1, 0, 0};
    j.swingAxis = {0, 1, 0};
    j.swing1Limit = 20;
    j.swing2Limit = 50;
    j.lowTwistLimit = -10;
    j.highTwistLimit = 40;
    return {&p, &c, &j};
}

TEST(CharacterJoint, SwingAndTwistStopAtTheirLimits) {
    struct Case {
        const char* name;
        Vector3 spin;  // rad/s, world
        float limit;   // degrees the motion must stop at
        bool twist;
    };
    const Case cases[] = {
        {"swing about the swing axis", {0, 3, 0}, 20, false},
        {"swing about axis x swingAxis", {0, 0, 3}, 50, false},
        {"twist forward", {3, 0, 0}, 40, true},
        {"twist backward", {-3, 0, 0}, -10, true},
    };
    for (const Case& c : cases) {
        PhysicsScene s;
        Limb limb = MakeLimb(s);
        s.Steps(1);
        limb.child->SetAngularVelocity(c.spin);
        // Keep the hinge point still so the motion is a pure turn about the anchor.
        limb.child->SetVelocity(Cross(c.spin, Vector3(0.6f, 0, 0)));
        float extreme = 0;
        for (int i = 0; i < 60; ++i) {
            s.Steps(1);
            Quaternion rel = limb.child->rotation();
            float angle;
            if (c.twist) {
                angle = 2 * std::atan2(rel.x, rel.w) * mathf::kRad2Deg;
            } else {
                Vector3 x = rel * Vector3::Right();
                angle = std::acos(std::clamp(x.x, -1.0f, 1.0f)) * mathf::kRad2Deg;
            }
            extreme = c.limit < 0 ? std::min(extreme, angle) : std::max(extreme, angle);
        }
        EXPECT_NEAR(extreme, c.limit, 3.0f) << c.name;
        Vector3 hinge = limb.child->transform().TransformPoint({-0.6f, 0, 0});
        EXPECT_LT(hinge.Length(), 0.02f) << c.name << ": the bones stay joined";
    }
}

TEST(CharacterJoint, HangingLimbSettlesWithinItsSwingLimit) {
    PhysicsScene s;
    Limb limb = MakeLimb(s);
    limb.child->useGravity = true;
    limb.child->angularDrag = 2;
    s.Steps(150);
    // Gravity pulls the limb down about z (the second swing axis, limit 50°) and it rests there.
    Vector3 x = limb.child->rotation() * Vector3::Right();
    float swing = std::acos(std::clamp(x.x, -1.0f, 1.0f)) * mathf::kRad2Deg;
    EXPECT_NEAR(swing, 50, 3);
    EXPECT_LT(x.y, 0) << "it hangs down";

    // Switched off and on in that bent pose, the joint keeps its original rest pose.
    limb.child->sceneObject().SetActive(false);
    limb.child->sceneObject().SetActive(true);
    s.Steps(150);
    x = limb.child->rotation() * Vector3::Right();
    EXPECT_NEAR(std::acos(std::clamp(x.x, -1.0f, 1.0f)) * mathf::kRad2Deg, 50, 3);
}

TEST(CharacterJoint, RestPoseIsThePoseWhenTheJointWentLive) {
    // Like a ragdoll template: set up inactive, activated, then bent by a script before its
    // first step. The limits stay centred on the pose at activation.
    PhysicsScene s;
    SceneObject& root = s.world.CreateObject("Ragdoll");
    root.SetActive(false);
    SceneObject& upper = s.world.CreateObject("Upper", &root.transform());
    upper.transform().SetPosition({-0.5f, 0, 0});
    upper.AddComponent<BoxCollider>().size = {0.8f, 0.2f, 0.2f};
    Rigidbody& p = upper.AddComponent<Rigidbody>();
    p.isKinematic = true;
    SceneObject& lower = s.world.CreateObject("Lower", &root.transform());
    lower.transform().SetPosition({0.6f, 0, 0});
    lower.AddComponent<SphereCollider>().radius = 0.1f;
    Rigidbody& c = lower.AddComponent<Rigidbody>();
    c.useGravity = false;
    auto& j = lower.AddComponent<CharacterJoint>();
    j.connectedBody = &p;
    j.anchor = {-0.6f, 0, 0};
    j.swing2Limit = 20;
    root.SetActive(true);
    Quaternion bend = Quaternion::AngleAxis(35, Vector3::Forward());
    lower.transform().SetPositionAndRotation(bend * Vector3(0.6f, 0, 0), bend);
    float least = 180;
    for (int i = 0; i < 25; ++i) {
        s.Steps(1);
        Vector3 x = c.rotation() * Vector3::Right();
        least = std::min(least, std::acos(std::clamp(x.x, -1.0f, 1.0f)) * mathf::kRad2Deg);
    }
    // Bent 15° past the limit, the joint drives it back (a rest taken at the bent pose would
    // leave it at 35°).
    EXPECT_LT(least, 20.0f) << "pushed back inside the limit around the activation pose";
}

TEST(FixedJoint, HoldsTheRestPose) {
    PhysicsScene s;
    Rigidbody& a = s.Ball("A", {0, 5, 0});
    a.isKinematic = true;
    Rigidbody& b = s.Ball("B", {1, 5.5f, 0}, 0.3f, 3);
    b.sceneObject().AddComponent<FixedJoint>().connectedBody = &a;
    s.Steps(100);
    EXPECT_NEAR(b.position().x, 1, 0.02f);
    EXPECT_NEAR(b.position().y, 5.5f, 0.02f);
    EXPECT_LT(Angle(b.rotation(), Quaternion::Identity()), 2.0f);
}

}  // namespace
}  // namespace engine::testing
