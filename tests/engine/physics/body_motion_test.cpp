// How bodies move under accelerations, forces, impulses, direct writes and teleports.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/mathf.hpp"
#include "physics_scene.hpp"

namespace engine::testing {
namespace {

// The expected values for every gravity source below are worked out with this constant, so the
// world's own gravity has to pull along -y with the same strength for the Engine case to pass.
constexpr float kG = 9.81f;

// Three ways to give a body the same downward pull: the world's gravity, an acceleration that
// ignores mass, and a force already multiplied by mass.
enum class GravitySource { Engine, AccelerationMode, ForceMode };

class FreeFall : public ::testing::TestWithParam<GravitySource> {};

// Each Tick of kDt is taken as exactly one fixed step. With kDt = 0.02 the first step gives v =
// -0.1962 and a drop of 0.5·9.81·0.0004·1·2 = 0.003924, which is already g·dt² because the new
// velocity moves the body in the same step.
TEST_P(FreeFall, FollowsSemiImplicitEulerStepByStep) {
    PhysicsScene s;
    // The mass is 3 rather than 1, so a mass factor lost or applied twice in the ForceMode case
    // would show.
    Rigidbody& rb = s.Ball("Ball", {0, 100, 0}, 0.5f, 3.0f);
    // Engine gravity stays off for the two hook-driven sources, otherwise the body would be pulled
    // twice.
    rb.useGravity = GetParam() == GravitySource::Engine;
    // A push acts for one step, so the hook has to add it again in each step to imitate gravity.
    auto& hook = rb.sceneObject().AddComponent<FixedStepHook>();
    hook.fn = [&] {
        if (GetParam() == GravitySource::AccelerationMode)
            rb.AddForce({0, -kG, 0}, ForceMode::Acceleration);
        if (GetParam() == GravitySource::ForceMode)
            rb.AddForce({0, -kG * rb.mass, 0}, ForceMode::Force);
    };
    for (int n = 1; n <= 60; ++n) {
        s.world.Tick(kDt);
        double t = n * kDt;
        // v_n = g·t; x_n = Σ v_k·dt = ½·g·dt²·n(n+1) = ½·g·t² + ½·g·t·dt.
        double v = -kG * t;
        // The closed form of the sum, in double, so the reference itself does not drift with the
        // step count.
        double drop = 0.5 * kG * kDt * kDt * n * (n + 1);
        // The tolerances grow with n because the body's rounding errors add up from step to step.
        ASSERT_NEAR(rb.velocity().y, v, 1e-4 * n) << "step " << n;
        ASSERT_NEAR(rb.position().y, 100.0 - drop, 2e-4 * n) << "step " << n;
        ASSERT_NEAR(rb.transform().position().y, rb.position().y, 1e-6)
            << "the transform follows the body";
        // The gap to the exact parabola is itself pinned: after 60 steps, t = 1.2, the body is
        // 0.5·9.81·1.2·0.02 = 0.118 lower than ½·g·t². An explicit Euler step would be above the
        // parabola instead.
        EXPECT_NEAR(100.0 - rb.position().y - 0.5 * kG * t * t, 0.5 * kG * t * kDt, 2e-4 * n);
    }
    EXPECT_EQ(rb.velocity().x, 0.0f);
    EXPECT_EQ(rb.position().x, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Sources, FreeFall,
                         ::testing::Values(GravitySource::Engine, GravitySource::AccelerationMode,
                                           GravitySource::ForceMode));

// With kDt = 0.02 the four expected speeds are 0.01, 0.04, 0.5 and 2, far enough apart that mixing
// up two modes fails.
TEST(BodyMotion, ForceModesScaleByTheMassOrNot) {
    struct Case {
        ForceMode mode;
        float expectedVx;  // after one step, mass 4, vector 2 along x
    };
    const Case cases[] = {
        {ForceMode::Force, 2.0f / 4.0f * kDt},
        {ForceMode::Acceleration, 2.0f * kDt},
        {ForceMode::Impulse, 2.0f / 4.0f},
        {ForceMode::VelocityChange, 2.0f},
    };
    // A new scene for each mode keeps one push from leaking into the next case.
    for (const Case& c : cases) {
        PhysicsScene s;
        Rigidbody& rb = s.Ball("Ball", {0, 10, 0}, 0.5f, 4.0f);
        rb.useGravity = false;
        // The hook runs in both steps; this flag limits the push to the first, so the second shows
        // whether the engine applies it again.
        bool once = false;
        rb.sceneObject().AddComponent<FixedStepHook>().fn = [&] {
            if (!once) rb.AddForce({2, 0, 0}, c.mode);
            once = true;
        };
        s.Steps(1);
        EXPECT_NEAR(rb.velocity().x, c.expectedVx, 1e-6) << static_cast<int>(c.mode);
        EXPECT_NEAR(rb.position().x, c.expectedVx * kDt, 1e-7) << "x += v·dt with the new velocity";
        s.Steps(1);
        EXPECT_NEAR(rb.velocity().x, c.expectedVx, 1e-6) << "applied once, not again";
    }
}

// The hook reads the velocity at three points of one step, then the test checks what the solver
// made of the same calls.
TEST(BodyMotion, VelocityReadsInsideTheStepSeeOnlyDirectWrites) {
    PhysicsScene s;
    Rigidbody& rb = s.Ball("Ball", {0, 10, 0});
    rb.useGravity = true;
    rb.SetVelocity({1, 0, 0});
    Vector3 beforeAdd, afterAdd, afterWrite;
    rb.sceneObject().AddComponent<FixedStepHook>().fn = [&] {
        beforeAdd = rb.velocity();
        rb.AddForce({0, 0, 5}, ForceMode::Acceleration);
        rb.AddForce({0, 0, 3}, ForceMode::Acceleration);  // accelerations accumulate
        afterAdd = rb.velocity();
        // This write comes after both AddForce calls, so the z result shows that it does not
        // discard accelerations already queued.
        rb.SetVelocity(Vector3(2, 0, 0));
        afterWrite = rb.velocity();
    };
    s.Steps(1);
    EXPECT_EQ(beforeAdd, Vector3(1, 0, 0));
    EXPECT_EQ(afterAdd, Vector3(1, 0, 0)) << "pending accelerations are not part of the read";
    EXPECT_EQ(afterWrite, Vector3(2, 0, 0));
    // The write replaced the velocity; this step's accelerations and gravity still act on top.
    EXPECT_NEAR(rb.velocity().x, 2.0f, 1e-6);
    // One step of gravity, -9.81·0.02 = -0.1962, although the hook overwrote the velocity with y =
    // 0.
    EXPECT_NEAR(rb.velocity().y, -kG * kDt, 1e-6);
    // The two pushes add up: (5 + 3)·0.02 = 0.16.
    EXPECT_NEAR(rb.velocity().z, 8.0f * kDt, 1e-6);
}

// Both runs apply the same off-centre push; freezing rotation may remove the spin but must leave
// the linear velocity alone.
TEST(BodyMotion, ForceAtPositionTurnsTheBodyOnlyWhenRotationIsFree) {
    for (bool frozen : {false, true}) {
        PhysicsScene s;
        Rigidbody& rb = s.Ball("Ball", {0, 10, 0}, 0.5f, 2.0f);
        rb.useGravity = false;
        rb.SetFreezeRotation(frozen);
        bool once = false;
        rb.sceneObject().AddComponent<FixedStepHook>().fn = [&] {
            // The lever arm of 1 is longer than the radius of 0.5: the point of a force need not
            // lie on the body, and a unit arm keeps the torque equal to the force.
            if (!once)
                rb.AddForceAtPosition({0, 0, 1}, rb.worldCenterOfMass() + Vector3(1, 0, 0),
                                      ForceMode::Force);
            once = true;
        };
        s.Steps(1);
        // Solid ball: I = 0.4·m·r² = 0.2; torque r × F = (1,0,0) × (0,0,1) = (0,−1,0).
        EXPECT_NEAR(rb.inertiaTensor().y, 0.2f, 1e-5);
        EXPECT_NEAR(rb.velocity().z, 1.0f / 2.0f * kDt, 1e-6) << "the linear part is the same";
        // Torque over inertia for one step: -1 / 0.2 · 0.02 = -0.1 rad/s.
        EXPECT_NEAR(rb.angularVelocity().y, frozen ? 0.0f : -1.0f / 0.2f * kDt, 1e-5)
            << "frozen " << frozen;
        if (!frozen) {
            // The point velocity includes the angular part: v + ω × (p − com).
            Vector3 p = rb.worldCenterOfMass() + Vector3(1, 0, 0);
            Vector3 expected = rb.velocity() + Cross(rb.angularVelocity(), Vector3(1, 0, 0));
            EXPECT_NEAR(rb.GetPointVelocity(p).z, expected.z, 1e-6);
            // The same value in plain numbers: 0.01 from the linear velocity, and 0.1 from
            // (0,-0.1,0) × (1,0,0) = (0,0,0.1). The literals hold for a step of 0.02.
            EXPECT_NEAR(rb.GetPointVelocity(p).z, 0.01f + 0.1f, 1e-5);
        }
    }
}

// Two colliders of different volume sit at y = +1 and y = -1 of one object, so a plain average of
// their centres would give 0 and fail.
TEST(BodyMotion, CentreOfMassIsTheVolumeWeightedCentreOfTheColliders) {
    PhysicsScene s;
    SceneObject& o = s.world.CreateObject("Hammer");
    o.transform().SetPosition({0, 5, 0});
    auto& head = o.AddComponent<SphereCollider>();
    head.center = {0, 1, 0};
    head.radius = 0.5f;
    auto& handle = o.AddComponent<BoxCollider>();
    handle.center = {0, -1, 0};
    Rigidbody& rb = o.AddComponent<Rigidbody>();
    rb.useGravity = false;
    // Without drag, a spin caused by the second push is not damped before it is checked.
    rb.angularDrag = 0;
    s.Steps(1);
    float sphere = 4.18879f * 0.125f;  // volumes: ball 4/3·π·r³, unit box 1
    // The ball's volume is 0.5236, so the offset is (0.5236 - 1) / 1.5236 = -0.3127 and the centre
    // lies near y = 4.687, towards the larger box.
    EXPECT_NEAR(rb.worldCenterOfMass().y, 5 + (sphere * 1 - 1) / (sphere + 1), 1e-4);

    // A push through the centre of mass does not turn the body; through another point it does.
    Vector3 com = rb.worldCenterOfMass();
    // Pushed between steps, so the impulse takes effect in the step that follows.
    rb.AddForceAtPosition({1, 0, 0}, com, ForceMode::Impulse);
    s.Steps(1);
    EXPECT_NEAR(rb.angularVelocity().Length(), 0, 1e-6);
    // The centre moves to the object's origin, about 0.31 above the old one, which gives the same
    // world point a lever arm.
    rb.SetCenterOfMass(Vector3::Zero());
    // The first push has moved the body along x since com was read. That does not matter here: the
    // force also points along x, so just the y offset produces torque.
    rb.AddForceAtPosition({1, 0, 0}, com, ForceMode::Impulse);
    s.Steps(1);
    EXPECT_NEAR(rb.worldCenterOfMass().y, rb.position().y, 1e-6);
    EXPECT_GT(rb.angularVelocity().Length(), 0.05f);
}

TEST(BodyMotion, MovePositionTeleportsAndKeepsTheVelocity) {
    PhysicsScene s;
    Rigidbody& rb = s.Ball("Ball", {0, 10, 0});
    rb.useGravity = false;
    rb.SetVelocity({1, 0, 0});
    s.Steps(5);
    Vector3 seen;
    // The hook stays attached for the later steps, and a second move would spoil the rotation
    // checks below.
    bool once = false;
    rb.sceneObject().AddComponent<FixedStepHook>().fn = [&] {
        if (once) return;
        once = true;
        rb.MovePosition(rb.position() + Vector3(0, 2, 0));
        // Read back inside the same hook call, before the step integrates, to catch a move that is
        // merely queued.
        seen = rb.position();
    };
    Vector3 before = rb.position();
    s.Steps(1);
    EXPECT_NEAR(seen.y, before.y + 2, 1e-5) << "the move happens at once";
    EXPECT_NEAR(rb.position().y, before.y + 2, 1e-5);
    EXPECT_NEAR(rb.position().x, before.x + kDt, 1e-5) << "then the step integrates from there";
    EXPECT_EQ(rb.velocity(), Vector3(1, 0, 0));

    // MoveRotation likewise turns it at once and keeps the spin.
    rb.SetAngularVelocity({0, 0.5f, 0});
    Quaternion turned = Quaternion::AngleAxis(90, Vector3::Up());
    rb.MoveRotation(turned);
    EXPECT_LT(Angle(rb.rotation(), turned), 1e-3f);
    s.Steps(1);
    // One step of spin adds 0.5·0.02 = 0.01 rad, about 0.57 degrees, to the turned pose; the
    // conversion is needed because AngleAxis takes degrees.
    Quaternion expected =
        Quaternion::AngleAxis(0.5f * kDt * mathf::kRad2Deg, Vector3::Up()) * turned;
    EXPECT_LT(Angle(rb.rotation(), expected), 1e-2f);
    EXPECT_NEAR(rb.angularVelocity().y, 0.5f, 1e-6);
}

TEST(BodyMotion, TransformWritesTeleportTheBodyAndKeepItsVelocity) {
    PhysicsScene s;
    Rigidbody& rb = s.Ball("Ball", {0, 10, 0});
    s.Steps(10);
    // Kept from before the teleport: after ten steps of falling it is about -1.96 along y, so a
    // velocity reset by the write would be noticed.
    Vector3 v = rb.velocity();
    rb.transform().SetPosition({5, 20, 0});
    EXPECT_EQ(rb.position(), Vector3(5, 20, 0)) << "the body reports the written pose at once";
    s.Steps(1);
    EXPECT_NEAR(rb.position().x, 5, 1e-6);
    // The fall goes on from the new height: (-1.962 - 0.1962)·0.02 puts the body near 19.957.
    EXPECT_NEAR(rb.position().y, 20 + (v.y - kG * kDt) * kDt, 1e-4);

    // Written while inactive: the body starts there when the object is activated again.
    rb.sceneObject().SetActive(false);
    rb.transform().SetPosition({-3, 7, 0});
    // Clearing the old fall speed leaves one step of gravity, 9.81·0.02² = 0.0039, as the whole
    // expected drop.
    rb.SetVelocity({});
    rb.sceneObject().SetActive(true);
    s.Steps(1);
    EXPECT_NEAR(rb.position().x, -3, 1e-6);
    EXPECT_NEAR(rb.position().y, 7 - kG * kDt * kDt, 1e-5);
}

// The free capsule is the control: if it did not tip, the frozen result would prove nothing.
TEST(BodyMotion, FrozenRotationCapsuleSlidingIntoABoxDoesNotTurn) {
    auto run = [](bool frozen) {
        PhysicsScene s;
        s.Ground(0.8f);
        SceneObject& wall = s.world.CreateObject("Kerb");
        // The kerb spans y from 0 to 0.3 and its near face is at x = 2.75. Its top is level with
        // the centre of the capsule's lower cap, so the capsule meets it at its full radius.
        wall.transform().SetPosition({3, 0.15f, 0});
        wall.AddComponent<BoxCollider>().size = {0.5f, 0.3f, 4};
        SceneObject& o = s.world.CreateObject("Rider");
        o.transform().SetPosition({0, 0.9f, 0});
        auto& cap = o.AddComponent<CapsuleCollider>();
        cap.radius = 0.3f;
        cap.height = 1.8f;
        Rigidbody& rb = o.AddComponent<Rigidbody>();
        rb.mass = 70;
        rb.SetFreezeRotation(frozen);
        rb.SetVelocity({6, 0, 0});
        s.Steps(100);
        return std::pair(Angle(rb.rotation(), Quaternion::Identity()), rb.position());
    };
    auto [frozenAngle, frozenPos] = run(true);
    EXPECT_LT(frozenAngle, 1e-3f);
    // The face at 2.75 less the radius of 0.3 gives 2.45, plus 0.02 of allowed penetration.
    EXPECT_LT(frozenPos.x, 3 - 0.25f - 0.3f + 0.02f) << "stopped by the kerb";
    // Guards against a capsule that stops early and never reaches the kerb.
    EXPECT_GT(frozenPos.x, 2.0f);
    EXPECT_NEAR(frozenPos.y, 0.9f, 0.03f);
    auto [freeAngle, freePos] = run(false);
    EXPECT_GT(freeAngle, 10.0f) << "the same scene tips a free capsule over";
    (void)freePos;
}

// The box moves 2·0.02 = 0.04 per step, 2 units in 50 steps, and starts with a gap of 0.2 to the
// ball.
TEST(BodyMotion, KinematicBodyFollowsMovePositionAndPushesOthers) {
    PhysicsScene s;
    SceneObject& pusher = s.world.CreateObject("Pusher");
    pusher.AddComponent<BoxCollider>().size = {1, 1, 1};
    Rigidbody& k = pusher.AddComponent<Rigidbody>();
    k.isKinematic = true;
    Rigidbody& ball = s.Ball("Ball", {1.2f, 0, 0}, 0.5f);
    // There is no ground here, so gravity would drop the ball out of the box's path.
    ball.useGravity = false;
    k.sceneObject().AddComponent<FixedStepHook>().fn = [&] {
        k.MovePosition(k.position() + Vector3(2 * kDt, 0, 0));
    };
    s.Steps(50);
    EXPECT_NEAR(k.position().x, 2.0f, 1e-4);
    EXPECT_NEAR(pusher.transform().position().x, 2.0f, 1e-4);
    // The box's front face ends at 2.5 and the ball's radius is 0.5, so its centre must be at 3 or
    // beyond, less 0.05 of overlap.
    EXPECT_GT(ball.position().x, 2.0f + 0.5f + 0.5f - 0.05f) << "pushed ahead of the kinematic box";
}

// Mixed shapes, masses and tilts tumble over uneven ground so that many contacts are solved, and
// the order of that work would show in the results.
TEST(BodyMotion, SameSceneTwiceGivesIdenticalPoses) {
    auto run = [] {
        PhysicsScene s;
        SceneObject& terrain = s.world.CreateObject("Terrain");
        terrain.transform().SetPosition({-10, 0, -10});
        auto& hf = terrain.AddComponent<HeightFieldCollider>();
        std::vector<float> h(33 * 33);
        for (int z = 0; z < 33; ++z)
            for (int x = 0; x < 33; ++x)
                h[z * 33 + x] = 0.5f + 0.25f * std::sin(x * 0.4f) * std::cos(z * 0.3f);
        hf.size = {20, 20};
        hf.heightScale = 2;
        hf.SetHeights(33, h);
        std::vector<Rigidbody*> bodies;
        for (int i = 0; i < 12; ++i) {
            SceneObject& o = s.world.CreateObject("B" + std::to_string(i));
            o.transform().SetPosition({-6.0f + i, 3.0f + 0.3f * i, 0.5f * (i % 3)});
            o.transform().SetRotation(Quaternion::Euler(10.0f * i, 5.0f * i, 0));
            if (i % 2) {
                auto& c = o.AddComponent<CapsuleCollider>();
                c.radius = 0.25f;
                c.height = 1.2f;
                // Odd i from 1 to 11 gives directions 1, 0, 2, 1, 0, 2, so capsules along all
                // three axes take part.
                c.direction = i % 3;
            } else {
                o.AddComponent<BoxCollider>().size = {0.5f, 0.4f, 0.8f};
            }
            Rigidbody& rb = o.AddComponent<Rigidbody>();
            rb.mass = 1.0f + 0.5f * i;
            rb.SetVelocity({0.3f * (i % 4) - 0.5f, 0, 0.2f * i - 1.0f});
            bodies.push_back(&rb);
        }
        s.Steps(150);
        // The poses are copied out as plain numbers because the bodies die with the scene when the
        // lambda returns.
        std::vector<float> out;
        for (Rigidbody* rb : bodies) {
            Vector3 p = rb->position();
            Quaternion q = rb->rotation();
            out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        return out;
    };
    std::vector<float> a = run(), b = run();
    ASSERT_EQ(a.size(), b.size());
    // Exact equality on purpose, with no tolerance: a difference in the last bit already means the
    // runs diverged.
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "value " << i;
}

}  // namespace
}  // namespace engine::testing
