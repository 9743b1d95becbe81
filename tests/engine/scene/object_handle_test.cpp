// Handles to scene objects: they follow the object while it lives, answer null once it is
// destroyed, and never come back to life when a new object reuses the slot.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/scene/template.hpp"
#include "engine/scene/world.hpp"
#include "support/test_world.hpp"

namespace engine {
namespace {

TEST(ObjectHandle, FollowsTheObjectUntilItIsDestroyedAndStaysDeadWhenTheSlotIsReused) {
    World world(testing::IsolatedWorldSettings());
    SceneObject& a = world.CreateObject("A");
    SceneObject& child = world.CreateObject("Child", &a.transform());
    const ObjectHandle ha = a.handle();
    const ObjectHandle hchild = child.handle();
    EXPECT_EQ(ha.Get(), &a);
    EXPECT_EQ(hchild.Get(), &child);
    EXPECT_FALSE(ObjectHandle());
    EXPECT_EQ(ObjectHandle(), ObjectHandle());

    // Deferred destruction: still there during the frame, gone after it, children with it.
    world.Destroy(a);
    EXPECT_EQ(ha.Get(), &a);
    world.Tick(0.02f);
    EXPECT_EQ(ha.Get(), nullptr);
    EXPECT_EQ(hchild.Get(), nullptr);
    EXPECT_EQ(ha, ObjectHandle());

    // New objects take the freed slots; the old handles must not see them.
    std::vector<ObjectHandle> fresh;
    for (int i = 0; i < 8; ++i) fresh.push_back(world.CreateObject("New").handle());
    EXPECT_EQ(ha.Get(), nullptr);
    EXPECT_EQ(hchild.Get(), nullptr);
    for (const ObjectHandle& h : fresh) EXPECT_NE(h.Get(), nullptr);

    SceneObject& b = world.CreateObject("B");
    const ObjectHandle hb = b.handle();
    world.DestroyImmediate(b);
    EXPECT_EQ(hb.Get(), nullptr);
}

TEST(ObjectHandle, TemplateObjectsKeepTheirHandlesAndMayOutliveTheWorld) {
    std::shared_ptr<Template> tpl;
    ObjectHandle root;
    {
        World world(testing::IsolatedWorldSettings());
        tpl = std::make_shared<Template>(world, "Tpl");
        SceneObject& leaf = tpl->CreateObject("Leaf");
        root = tpl->root().handle();
        EXPECT_EQ(root.Get(), &tpl->root());
        EXPECT_EQ(leaf.handle().Get(), &leaf);
        SceneObject& copy = world.Instantiate(*tpl);
        EXPECT_NE(copy.handle().Get(), root.Get());
    }
    EXPECT_EQ(root.Get(), &tpl->root());
    tpl.reset();  // the template's objects release their slots in a table that it kept alive
}

TEST(SlotTable, ReleaseEndsEveryCopyOfAnIdAndIgnoresStaleOnes) {
    int x = 0, y = 0;
    SlotTable<int> t;
    const auto a = t.Acquire(&x);
    t.Release(a);
    t.Release(a);  // a second release of the same id must not free the slot twice
    const auto b = t.Acquire(&y);
    const auto c = t.Acquire(&x);
    EXPECT_EQ(b.index, a.index);
    EXPECT_NE(c.index, a.index);
    EXPECT_EQ(t.Resolve(a), nullptr);
    EXPECT_EQ(t.Resolve(b), &y);
    EXPECT_EQ(t.Resolve(c), &x);
    EXPECT_EQ(t.liveCount(), 2u);
    EXPECT_EQ(t.Resolve({}), nullptr);
}

}  // namespace
}  // namespace engine
