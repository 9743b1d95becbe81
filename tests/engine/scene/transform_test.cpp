// Cached world poses and change counts of a hierarchy: writes anywhere above a transform reach
// it, however much of the chain was already read or already stale.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "scene_fixture.hpp"

namespace engine::testing {
namespace {

void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

struct Chain {
    World world{TestWorldSettings("transform-chain")};
    Transform& root = world.CreateObject("Root").transform();
    Transform& middle = world.CreateObject("Middle", &root).transform();
    Transform& leaf = world.CreateObject("Leaf", &middle).transform();
    Chain() {
        middle.SetLocalPosition({0, 1, 0});
        leaf.SetLocalPosition({0, 0, 2});
    }
};

TEST(Transforms, WritesAboveReachEveryCachedPose) {
    Chain c;
    ExpectNear(c.leaf.position(), {0, 1, 2});
    // The middle is refreshed while the leaf stays stale; the next root write must still reach
    // the leaf below the fresh middle.
    c.root.SetPosition({10, 0, 0});
    ExpectNear(c.middle.position(), {10, 1, 0});
    c.root.SetRotation(Quaternion::AngleAxis(90, Vector3::Up()));
    ExpectNear(c.middle.position(), {10, 1, 0});
    ExpectNear(c.leaf.position(), {12, 1, 0});  // forward turned toward right
    ExpectNear(c.leaf.forward(), {1, 0, 0});
    // Two writes in a row with nothing read between them.
    c.root.SetPosition({0, 0, 0});
    c.middle.SetLocalPosition({0, 0, 0});
    ExpectNear(c.leaf.position(), {2, 0, 0});
    ExpectNear(c.leaf.localToWorldMatrix().MultiplyPoint3x4({0, 0, 1}), {3, 0, 0});
}

TEST(Transforms, ChangeCountsFollowWritesAboveAndReparenting) {
    Chain c;
    const auto leafBefore = c.leaf.changeCount();
    const auto rootBefore = c.root.changeCount();
    (void)c.leaf.position();
    EXPECT_EQ(c.leaf.changeCount(), leafBefore) << "reads change nothing";
    c.root.SetPosition({1, 0, 0});
    EXPECT_GT(c.leaf.changeCount(), leafBefore) << "an ancestor's write counts";
    EXPECT_GT(c.root.changeCount(), rootBefore);
    const auto middleBefore = c.middle.changeCount();
    c.leaf.SetLocalPosition({0, 0, 3});
    EXPECT_EQ(c.middle.changeCount(), middleBefore) << "a child's write does not";

    // Under a fresh parent with fewer writes than the old chain, the counts still go up.
    Transform& fresh = c.world.CreateObject("Fresh").transform();
    const auto leafAtMove = c.leaf.changeCount();
    ASSERT_TRUE(c.middle.SetParent(&fresh));
    EXPECT_GT(c.middle.changeCount(), middleBefore);
    EXPECT_GT(c.leaf.changeCount(), leafAtMove);
    ExpectNear(c.leaf.position(), {1, 1, 3});  // the world pose is kept

    // Keeping the local pose under a parent elsewhere moves the whole, freshly read, subtree.
    Transform& away = c.world.CreateObject("Away").transform();
    away.SetPosition({0, 5, 0});
    ExpectNear(c.leaf.position(), {1, 1, 3});
    ASSERT_TRUE(c.middle.SetParent(&away, false));
    ExpectNear(c.leaf.position(), {1, 6, 3});
}

TEST(Transforms, MovingUnderAParentWithFewerWritesRefreshesTheSubtree) {
    // The new parent has seen exactly one write fewer than the old one, so one more write for
    // the move alone would leave the leaf's count where it was when its pose was cached.
    Chain c;
    Transform& other = c.world.CreateObject("Other").transform();
    other.SetPosition({0, 5, 0});
    while (c.root.changeCount() < other.changeCount() + 1) c.root.SetPosition({0, 0, 0});
    while (other.changeCount() + 1 < c.root.changeCount()) other.SetPosition({0, 5, 0});
    ASSERT_EQ(c.root.changeCount(), other.changeCount() + 1);
    ExpectNear(c.leaf.position(), {0, 1, 2});
    ASSERT_TRUE(c.middle.SetParent(&other, false));
    ExpectNear(c.leaf.position(), {0, 6, 2});
}

// A parent with several children, some read and some not: a write to the parent must reach
// every child that was read, however the children were read, moved in or taken away.
TEST(Transforms, WritesReachEveryReadChildAmongUnreadSiblings) {
    World world{TestWorldSettings("transform-siblings")};
    Transform& hub = world.CreateObject("Hub").transform();
    Transform* kids[4];
    for (int i = 0; i < 4; ++i) {
        kids[i] = &world.CreateObject("Kid" + std::to_string(i), &hub).transform();
        kids[i]->SetLocalPosition({static_cast<float>(i), 0, 0});
    }
    // Read the last child only, then write the hub: the first stale children come first.
    ExpectNear(kids[3]->position(), {3, 0, 0});
    hub.SetPosition({0, 10, 0});
    ExpectNear(kids[3]->position(), {3, 10, 0});
    // Read two, write one of them (it goes stale on its own), then write the hub.
    ExpectNear(kids[0]->position(), {0, 10, 0});
    ExpectNear(kids[2]->position(), {2, 10, 0});
    kids[0]->SetLocalPosition({0, 1, 0});
    hub.SetPosition({0, 20, 0});
    ExpectNear(kids[2]->position(), {2, 20, 0});
    ExpectNear(kids[0]->position(), {0, 21, 0});
    // A freshly read subtree moved in from elsewhere, and a read child moved out.
    Transform& other = world.CreateObject("Other").transform();
    Transform& newcomer = world.CreateObject("Newcomer", &other).transform();
    ExpectNear(newcomer.position(), {0, 0, 0});
    ASSERT_TRUE(newcomer.SetParent(&hub, false));
    ExpectNear(kids[1]->position(), {1, 20, 0});
    ASSERT_TRUE(kids[1]->SetParent(&other, false));
    ExpectNear(newcomer.position(), {0, 20, 0});
    hub.SetPosition({0, 30, 0});
    ExpectNear(newcomer.position(), {0, 30, 0});
    ExpectNear(kids[2]->position(), {2, 30, 0});
    ExpectNear(kids[1]->position(), {1, 0, 0});
    // A read child destroyed: the others still follow.
    world.DestroyImmediate(kids[3]->sceneObject());
    hub.SetPosition({0, 40, 0});
    ExpectNear(kids[2]->position(), {2, 40, 0});
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

TEST(Transforms, LossyScaleFollowsScaleWritesAboveAReadChain) {
    Chain c;
    EXPECT_EQ(c.leaf.lossyScale(), Vector3::One());
    // The leaf's chain was read with unit scales; a scale written above must still count.
    c.middle.SetLocalScale({2, 3, 4});
    EXPECT_EQ(c.leaf.lossyScale(), Vector3(2, 3, 4));
    ExpectNear(c.leaf.position(), {0, 1, 8});
    ExpectNear(c.leaf.InverseTransformPoint({0, 1, 12}), {0, 0, 1});
    c.root.SetLocalScale({0.5f, 1, 1});
    EXPECT_EQ(c.leaf.lossyScale(), Vector3(1, 3, 4));
    c.middle.SetLocalScale(Vector3::One());
    c.root.SetLocalScale(Vector3::One());
    EXPECT_EQ(c.leaf.lossyScale(), Vector3::One());
    // A child moved under a scaled parent takes its scale into account.
    Transform& scaled = c.world.CreateObject("Scaled").transform();
    scaled.SetLocalScale({2, 2, 2});
    EXPECT_EQ(c.leaf.lossyScale(), Vector3::One());
    c.leaf.SetParent(&scaled, false);
    EXPECT_EQ(c.leaf.lossyScale(), Vector3(2, 2, 2));
}

TEST(Transforms, ObjectsCreatedTogetherGetNeighbouringTransformsAndFreedOnesAreReused) {
    World world{TestWorldSettings("transform-pool")};
    SceneObject& a = world.CreateObject("A");
    SceneObject& b = world.CreateObject("B", &a.transform());
    SceneObject& c = world.CreateObject("C", &b.transform());
    const auto gap = [](const Transform& x, const Transform& y) {
        return reinterpret_cast<const char*>(&y) - reinterpret_cast<const char*>(&x);
    };
    EXPECT_EQ(gap(a.transform(), b.transform()), static_cast<std::ptrdiff_t>(sizeof(Transform)));
    EXPECT_EQ(gap(b.transform(), c.transform()), static_cast<std::ptrdiff_t>(sizeof(Transform)));
    EXPECT_EQ(&c.transform().sceneObject(), &c);

    // A pool of its own: freed slots come back, the last freed first, as fresh transforms.
    TransformPool pool;
    Transform* first = pool.Create(a);
    Transform* second = pool.Create(b);
    first->SetLocalPosition({1, 2, 3});
    pool.Destroy(first);
    Transform* third = pool.Create(c);
    EXPECT_EQ(third, first);
    EXPECT_EQ(&third->sceneObject(), &c);
    EXPECT_EQ(third->localPosition(), Vector3::Zero());
    EXPECT_EQ(third->localScale(), Vector3::One());
    EXPECT_EQ(third->parent(), nullptr);
    pool.Destroy(second);
    pool.Destroy(third);
    // Past a block's worth, transforms keep coming; every one belongs to its own object.
    std::vector<SceneObject*> many;
    for (int i = 0; i < 200; ++i) many.push_back(&world.CreateObject("N" + std::to_string(i)));
    for (SceneObject* o : many) EXPECT_EQ(&o->transform().sceneObject(), o);
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

bool SameBits(Vector3 a, Vector3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(Quaternion a, Quaternion b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Poses that round: turned, scaled and moved off the unit grid at every level.
void Pose(Chain& c) {
    c.root.SetLocalPosition({0.3f, -1.7f, 2.9f});
    c.root.SetLocalRotation(Quaternion::Euler(13.1f, 71.3f, -4.7f));
    c.root.SetLocalScale({1.1f, 0.9f, 1.3f});
    c.middle.SetLocalRotation(Quaternion::Euler(-33.3f, 5.9f, 22.2f));
}

TEST(Transforms, UncachedReadsAndTheCombinedLocalWriteGiveTheCachedPathsBits) {
    Chain cached, uncached;
    Pose(cached);
    Pose(uncached);
    // The combined write normalises like the rotation setter.
    const Quaternion turn{0.2f, -0.4f, 0.1f, 0.8f};
    cached.leaf.SetLocalPosition({0.7f, 0.1f, -2.3f});
    cached.leaf.SetLocalRotation(turn);
    uncached.leaf.SetLocalPositionAndRotation({0.7f, 0.1f, -2.3f}, turn);
    EXPECT_TRUE(SameBits(uncached.leaf.localRotation(), cached.leaf.localRotation()));
    // Stale, fresh, and stale again under a moved root: the same bits as the cached reads.
    for (int round = 0; round < 3; ++round) {
        if (round == 1) (void)uncached.leaf.position();  // cached on both this round
        EXPECT_TRUE(SameBits(uncached.leaf.positionUncached(), cached.leaf.position())) << round;
        EXPECT_TRUE(SameBits(uncached.leaf.rotationUncached(), cached.leaf.rotation())) << round;
        EXPECT_TRUE(SameBits(uncached.middle.positionUncached(), cached.middle.position())) << round;
        for (Chain* c : {&cached, &uncached}) c->root.SetRotation(Quaternion::Euler(0, 9.0f * round, 1));
    }
    // A pose read without caching still sees the next write above it.
    uncached.middle.SetLocalPosition({0, 4, 0});
    cached.middle.SetLocalPosition({0, 4, 0});
    EXPECT_TRUE(SameBits(uncached.leaf.position(), cached.leaf.position()));
    EXPECT_TRUE(SameBits(uncached.root.positionUncached(), cached.root.position()));
}

}  // namespace
}  // namespace engine::testing
