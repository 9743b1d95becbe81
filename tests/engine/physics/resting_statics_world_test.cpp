// The box pass that skips static objects at rest leaves Bullet in the state its own pass gives:
// the same poses to the bit, the same pairs in the same order, the same stage lists, while
// statics are added in batches, moved with and without a box update, and removed.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/physics/detail/resting_statics_world.hpp"

namespace engine::physics_detail {
namespace {

struct Rig {
    explicit Rig(bool resting)
        : world(resting ? std::unique_ptr<btDiscreteDynamicsWorld>(
                              std::make_unique<RestingStaticsWorld>(&dispatcher, &broadphase, &solver, &configuration))
                        : std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &configuration)) {
        world->setGravity(btVector3(0, -9.81f, 0));
    }
    ~Rig() {
        for (auto& b : bodies) world->removeRigidBody(b.get());
        for (auto& s : statics)
            if (s->getBroadphaseHandle()) world->removeCollisionObject(s.get());
    }
    void AddStatic(float x, float z) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&box);
        o->setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), 0.3f * x), btVector3(x, 0, z)));
        world->addCollisionObject(o.get());
        statics.push_back(std::move(o));
    }
    void AddBall(float x, float z) {
        btVector3 inertia;
        sphere.calculateLocalInertia(1, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &sphere, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(x, 3, z));
        auto b = std::make_unique<btRigidBody>(info);
        b->setActivationState(DISABLE_DEACTIVATION);
        world->addRigidBody(b.get());
        bodies.push_back(std::move(b));
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    btBoxShape box{btVector3(0.6f, 0.5f, 0.6f)};
    btSphereShape sphere{0.4f};
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

// Everything the two passes could leave differently.
std::vector<float> State(Rig& r) {
    std::vector<float> out;
    for (auto& b : r.bodies) {
        const btTransform& t = b->getWorldTransform();
        for (int i = 0; i < 3; ++i) out.push_back(t.getOrigin()[i]);
        const btQuaternion q = t.getRotation();
        for (int i = 0; i < 4; ++i) out.push_back(q[i]);
    }
    const btBroadphasePairArray& pairs = r.broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        out.push_back(static_cast<float>(pairs[i].m_pProxy0->m_uniqueId));
        out.push_back(static_cast<float>(pairs[i].m_pProxy1->m_uniqueId));
    }
    for (int s = 0; s <= btDbvtBroadphase::STAGECOUNT; ++s) {
        out.push_back(-1.0f - static_cast<float>(s));
        for (btDbvtProxy* p = r.broadphase.m_stageRoots[s]; p; p = p->links[1]) out.push_back(static_cast<float>(p->m_uniqueId));
    }
    out.push_back(static_cast<float>(r.broadphase.m_sets[0].m_leaves));
    out.push_back(static_cast<float>(r.broadphase.m_sets[1].m_leaves));
    return out;
}

TEST(RestingStaticsWorld, StepsExactlyAsBulletsOwnBoxPass) {
    Rig stock(false), resting(true);
    for (Rig* r : {&stock, &resting}) {
        r->AddBall(0.2f, 0.1f);
        r->AddBall(3.1f, 2.2f);
        r->AddBall(6.0f, 5.9f);
    }
    for (int step = 0; step < 120; ++step) {
        for (Rig* r : {&stock, &resting}) {
            if (step < 40 && step % 4 == 0)  // a batch of props every few steps
                for (int i = 0; i < 12; ++i) r->AddStatic(static_cast<float>(i % 4) * 1.5f + 0.1f * step, static_cast<float>(i / 4) * 1.5f + 0.05f * step);
            if (step == 50) {  // moved and its box updated, as the engine does
                r->statics[3]->getWorldTransform().setOrigin(btVector3(1, -0.2f, 1));
                r->world->updateSingleAabb(r->statics[3].get());
            }
            if (step == 60) r->statics[7]->getWorldTransform().setOrigin(btVector3(4, 0.1f, 3));  // moved, box left to the step
            if (step == 70) r->world->removeCollisionObject(r->statics[5].get());
            r->world->stepSimulation(1.0f / 50, 0);
        }
        const std::vector<float> a = State(stock), b = State(resting);
        ASSERT_EQ(a.size(), b.size()) << "step " << step;
        ASSERT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float))) << "step " << step;
    }
    // The balls came to rest on the props: the case was not trivially empty.
    EXPECT_GT(stock.broadphase.getOverlappingPairCache()->getNumOverlappingPairs(), 0);
    EXPECT_LT(stock.bodies[0]->getWorldTransform().getOrigin().y(), 2.0f);
}

}  // namespace
}  // namespace engine::physics_detail
