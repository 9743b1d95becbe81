// The yardstick for bike_frame.cpp: the same 60 Hz frame done with Bullet alone. The same
// ground (a 512 m height field on a 1 m grid with the same waves), the same bodies (a 180 kg
// capsule of radius 0.25 and height 1.2 along z in a compound shape, rotation locked, Bullet's
// gravity off), the same 0.02 s fixed step, and in every step two downward rays per body (front
// and rear wheel) that skip the body itself, a spring-and-damper force from their hits, gravity
// and drive. No scene graph, no components, no rider: what is left of bike_frame's time above
// this is ours.
#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kFixedStep = 0.02f;
constexpr int kRes = 513;
constexpr float kSize = 512;
constexpr float kHeightScale = 10;
constexpr float kWavePeriodZ = 32;
constexpr float kPi = 3.14159265f;
constexpr float kLaneSpacing = 14;
constexpr float kStraightSpacing = 6;
constexpr float kTurningSpacing = 14;
constexpr float kWrapAt = 220;
constexpr float kWrapBy = 12 * kWavePeriodZ;
constexpr float kMass = 180;
constexpr float kRayLength = 1.0176f;  // the front wheel's ray with the default geometry
constexpr float kWheelOffset = 0.6f;   // wheels ahead of and behind the body's centre

float GroundHeight(float x, float z) {
    return kHeightScale *
           (0.1f + 0.01f * std::sin(x * 0.11f) * std::cos(2 * kPi * z / kWavePeriodZ));
}

enum class Riding { Straight, Turning };

// The closest hit that is not the body the ray belongs to.
struct GroundRay final : btCollisionWorld::ClosestRayResultCallback {
    GroundRay(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestRayResultCallback(from, to), self_(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != self_ && ClosestRayResultCallback::needsCollision(proxy);
    }
    const btCollisionObject* self_;
};

struct BareWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<float> heights;
    std::unique_ptr<btHeightfieldTerrainShape> groundShape;
    btCollisionObject ground;
    btCapsuleShapeZ capsule{0.25f, 0.7f};  // total length 1.2
    btCompoundShape bikeShape;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    Riding riding;
    float accumulated = 0;

    BareWorld(int count, Riding how) : riding(how) {
        heights.resize(static_cast<std::size_t>(kRes) * kRes);
        float lo = 1e9f, hi = -1e9f;
        for (int z = 0; z < kRes; ++z)
            for (int x = 0; x < kRes; ++x) {
                const float h = GroundHeight(static_cast<float>(x) - kSize / 2,
                                             static_cast<float>(z) - kSize / 2);
                heights[static_cast<std::size_t>(z) * kRes + x] = h;
                lo = std::min(lo, h);
                hi = std::max(hi, h);
            }
        groundShape = std::make_unique<btHeightfieldTerrainShape>(kRes, kRes, heights.data(), 1.0f,
                                                                  lo, hi, 1, PHY_FLOAT, false);
        ground.setCollisionShape(groundShape.get());
        btTransform at;
        at.setIdentity();
        at.setOrigin({0, (lo + hi) / 2, 0});  // Bullet centres the height field on its box
        ground.setWorldTransform(at);
        dynamics.addCollisionObject(&ground, btBroadphaseProxy::StaticFilter,
                                    btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        btTransform centre;
        centre.setIdentity();
        bikeShape.addChildShape(centre, &capsule);
        btVector3 inertia;
        bikeShape.calculateLocalInertia(kMass, inertia);
        const int lanes = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
        const float along = riding == Riding::Straight ? kStraightSpacing : kTurningSpacing;
        for (int i = 0; i < count; ++i) {
            const float x =
                (static_cast<float>(i % lanes) - static_cast<float>(lanes - 1) / 2) * kLaneSpacing;
            const float z =
                riding == Riding::Straight
                    ? -232 + static_cast<float>(i / lanes) * along
                    : (static_cast<float>(i / lanes) - static_cast<float>(lanes - 1) / 2) * along;
            btTransform pose;
            pose.setIdentity();
            pose.setOrigin({x, GroundHeight(x, z) + 0.5f, z});
            auto body = std::make_unique<btRigidBody>(
                btRigidBody::btRigidBodyConstructionInfo(kMass, nullptr, &bikeShape, inertia));
            body->setWorldTransform(pose);
            body->setAngularFactor(0);
            body->setActivationState(DISABLE_DEACTIVATION);
            dynamics.addRigidBody(body.get());
            body->setGravity({0, 0, 0});
            bodies.push_back(std::move(body));
        }
        for (int i = 0; i < 1200; ++i) {
            Frame();
            if (i % 60 == 59) Wrap();
        }
    }

    ~BareWorld() {
        for (auto& b : bodies) dynamics.removeRigidBody(b.get());
        dynamics.removeCollisionObject(&ground);
    }
    BareWorld(const BareWorld&) = delete;
    BareWorld& operator=(const BareWorld&) = delete;

    // A spring and damper at each wheel from its ray, gravity, and drive along the heading.
    void Forces(btRigidBody& b) {
        const btVector3 p = b.getWorldTransform().getOrigin();
        const btVector3 v = b.getLinearVelocity();
        btVector3 heading(0, 0, 1);
        if (riding == Riding::Turning)
            heading = v.length2() > 1
                          ? btVector3(v.x(), 0, v.z()).normalized().rotate({0, 1, 0}, -0.05f)
                          : heading;
        b.applyCentralForce({0, -9.81f * kMass, 0});
        for (float offset : {kWheelOffset, -kWheelOffset}) {
            const btVector3 from = p + btVector3(0, 0, offset);
            const btVector3 to = from - btVector3(0, kRayLength, 0);
            GroundRay ray(from, to, &b);
            dynamics.rayTest(from, to, ray);
            if (!ray.hasHit()) continue;
            const float compression = (1 - ray.m_closestHitFraction) * kRayLength;
            b.applyCentralForce(ray.m_hitNormalWorld *
                                (kMass * (100 * compression - 10 * v.y()) * 0.5f));
        }
        const float speed = v.dot(heading);
        if (speed < (riding == Riding::Turning ? 17.0f : 80.0f))
            b.applyCentralForce(heading * (10 * kMass));
        if (riding == Riding::Turning)
            b.setLinearVelocity(heading * speed + btVector3(0, v.y(), 0));
    }

    void Frame() {
        accumulated += kFrame;
        while (accumulated >= kFixedStep) {
            accumulated -= kFixedStep;
            for (auto& b : bodies) Forces(*b);
            dynamics.stepSimulation(kFixedStep, 0);
        }
    }

    void Wrap() {
        for (auto& b : bodies) {
            btTransform t = b->getWorldTransform();
            if (t.getOrigin().z() > kWrapAt) {
                t.getOrigin().setZ(t.getOrigin().z() - kWrapBy);
                b->setWorldTransform(t);
            }
        }
    }
};

void Run(benchmark::State& state, Riding riding) {
    BareWorld world(static_cast<int>(state.range(0)), riding);
    long frames = 0;
    for (auto _ : state) {
        world.Frame();
        if (++frames % 60 == 0) {
            state.PauseTiming();
            world.Wrap();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BareBulletFrame(benchmark::State& state) {
    Run(state, Riding::Straight);
}
BENCHMARK(BM_BareBulletFrame)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_BareBulletFrameTurning(benchmark::State& state) {
    Run(state, Riding::Turning);
}
BENCHMARK(BM_BareBulletFrameTurning)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
