// The per-body work of a step (pushing the bodies to Bullet and writing their poses back) runs
// in batches on the world's jobs for bodies on root objects: the results are the same bit for
// bit on one thread and on eight, and the objects below a moved body follow it.
#include <cstring>
#include <functional>
#include <vector>

#include "physics_scene.hpp"

namespace engine::testing {
namespace {

struct Pile {
    std::vector<Rigidbody*> bodies;
    std::vector<Transform*> hands;  // below each ball, read every step
};

// Forty balls (several batches) dropped in overlapping columns onto the ground, each carrying
// an arm and a hand; a kinematic paddle moved every step; a small body riding on ball 0 (a body
// below another body); half way one ball is put under another ball and the small body becomes a
// root of its own.
std::vector<float> DropPile(int threads, bool checkHands) {
    WorldSettings settings = PhysicsTestSettings();
    settings.workerThreads = threads;
    World world(settings);
    world.system<PhysicsWorld>();
    SceneObject& ground = world.CreateObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {200, 1, 200};

    Pile pile;
    for (int i = 0; i < 40; ++i) {
        SceneObject& o = world.CreateObject("Ball");
        o.transform().SetPosition({static_cast<float>(i % 5) * 0.7f, 1 + static_cast<float>(i / 5) * 1.1f,
                                   static_cast<float>(i % 3) * 0.3f});
        o.AddComponent<SphereCollider>().radius = 0.5f;
        Rigidbody& rb = o.AddComponent<Rigidbody>();
        rb.angularDrag = 0;
        SceneObject& arm = world.CreateObject("Arm", &o.transform());
        arm.transform().SetLocalPosition({0.2f, 0.1f, 0});
        arm.transform().SetLocalRotation(Quaternion::Euler({0, 30, 10}));
        SceneObject& hand = world.CreateObject("Hand", &arm.transform());
        hand.transform().SetLocalPosition({0.1f, 0, 0.3f});
        pile.bodies.push_back(&rb);
        pile.hands.push_back(&hand.transform());
    }
    SceneObject& rider = world.CreateObject("Rider", &pile.bodies[0]->transform());
    rider.transform().SetLocalPosition({0, 0.8f, 0});
    rider.AddComponent<BoxCollider>().size = {0.2f, 0.2f, 0.2f};
    Rigidbody& riderBody = rider.AddComponent<Rigidbody>();
    riderBody.mass = 0.2f;
    pile.bodies.push_back(&riderBody);

    SceneObject& paddle = world.CreateObject("Paddle");
    paddle.transform().SetPosition({-2, 0.5f, 0});
    paddle.AddComponent<BoxCollider>().size = {0.5f, 1, 3};
    Rigidbody& paddleBody = paddle.AddComponent<Rigidbody>();
    paddleBody.isKinematic = true;
    pile.bodies.push_back(&paddleBody);
    int step = 0;
    auto& hook = paddle.AddComponent<FixedStepHook>();
    hook.fn = [&] {
        paddleBody.MovePosition({-2 + 0.05f * static_cast<float>(step), 0.5f, 0});
        ++step;
        // Reading the hands keeps their poses fresh, so that every write-back has a subtree to mark.
        for (Transform* h : pile.hands) (void)h->position();
    };

    std::vector<float> trace;
    auto record = [&trace](Vector3 v) { trace.insert(trace.end(), {v.x, v.y, v.z}); };
    for (int frame = 0; frame < 90; ++frame) {
        if (frame == 45) {
            pile.bodies[7]->transform().SetParent(&pile.bodies[8]->transform());
            rider.transform().SetParent(nullptr);
        }
        world.Tick(kDt);
        for (std::size_t i = 0; i < pile.bodies.size(); ++i) {
            const Rigidbody& rb = *pile.bodies[i];
            record(rb.position());
            record(rb.velocity());
            record(rb.transform().position());
            const Quaternion q = rb.transform().rotation();
            trace.insert(trace.end(), {q.x, q.y, q.z, q.w});
        }
        for (std::size_t i = 0; i < pile.hands.size(); ++i) {
            const Transform& h = *pile.hands[i];
            record(h.position());
            if (!checkHands) continue;
            const Transform& arm = *h.parent();
            const Vector3 expected = pile.bodies[i]->transform().TransformPoint(
                arm.localPosition() + arm.localRotation() * h.localPosition());
            EXPECT_NEAR((h.position() - expected).Length(), 0.0f, 1e-4f) << "hand " << i << ", frame " << frame;
        }
    }
    EXPECT_LT(pile.bodies[39]->position().y, 5.0f) << "the pile fell";
    return trace;
}

TEST(ParallelBodies, OneAndEightThreadsStepAlikeAndChildrenFollowTheirBodies) {
    const std::vector<float> one = DropPile(1, true);
    const std::vector<float> eight = DropPile(8, true);
    ASSERT_EQ(one.size(), eight.size());
    EXPECT_EQ(std::memcmp(one.data(), eight.data(), one.size() * sizeof(float)), 0)
        << "the same bits for any thread count";
}

// A script's edit of a collider below a body (its radius, its centre, its own scale or the
// body's) still rebuilds the shape at the next step, now that the keys of the bodies' colliders
// are worked out in the bodies' batches. The ball rests on the ground with its sphere 0.5 m
// across, then 1 m.
TEST(ParallelBodies, ScriptEditsOfABodysColliderAreNoticed) {
    struct Case {
        const char* edit;
        std::function<void(Transform& ball, SphereCollider& shell)> apply;
    };
    const Case cases[] = {
        {"radius", [](Transform&, SphereCollider& s) { s.radius = 1; }},
        {"centre", [](Transform&, SphereCollider& s) { s.center = {0, -0.5f, 0}; }},
        {"collider's scale", [](Transform&, SphereCollider& s) { s.transform().SetLocalScale({2, 2, 2}); }},
        {"body's scale", [](Transform& b, SphereCollider&) { b.SetLocalScale({2, 2, 2}); }},
    };
    for (const Case& c : cases) {
        PhysicsScene s;
        World& world = s.world;
        s.Ground();
        SceneObject& ball = world.CreateObject("Ball");
        ball.transform().SetPosition({0, 1, 0});
        SceneObject& shell = world.CreateObject("Shell", &ball.transform());
        auto& sphere = shell.AddComponent<SphereCollider>();
        sphere.radius = 0.5f;
        Rigidbody& rb = ball.AddComponent<Rigidbody>();
        rb.constraints = RigidbodyConstraints::FreezeRotation;
        s.Steps(60);
        ASSERT_NEAR(rb.position().y, 0.5f, 0.03f) << c.edit;
        c.apply(ball.transform(), sphere);
        s.Steps(60);
        EXPECT_NEAR(rb.position().y, 1.0f, 0.03f) << "after an edit of the " << c.edit;
    }
}

}  // namespace
}  // namespace engine::testing
