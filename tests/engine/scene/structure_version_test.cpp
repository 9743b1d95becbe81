// The world's structure version: it moves with every change to which components are live or
// where objects sit, and stays put while transforms merely move, so that caches of the
// hierarchy survive a frame of animation.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/scene/world.hpp"
#include "support/test_world.hpp"

namespace engine {
namespace {

// Compares a world's structureVersion before and after an action to tell structural changes from
// mere movement. Tree builds the same small hierarchy for each test, and this component has no
// behaviour, serving only to be added, disabled and destroyed. The tests ask whether the version
// differs, not by how much, so one change may raise it more than once.
struct Marker : Component {
    static constexpr const char* kTypeName = "Marker";
};

// Members are initialised in the order they are declared, and each uses earlier ones: the world
// comes first, root before its children, and a before the marker it carries.
struct Tree {
    World world{testing::IsolatedWorldSettings("structure-version")};
    SceneObject& root = world.CreateObject("Root");
    SceneObject& a = world.CreateObject("A", &root.transform());
    SceneObject& b = world.CreateObject("B", &root.transform());
    SceneObject& other = world.CreateObject("Other");
    Marker& marker = a.AddComponent<Marker>();
};

TEST(StructureVersion, MovesWithEveryStructuralChange) {
    struct Case {
        const char* what;
        std::function<void(Tree&)> change;
    };
    // A precedes B under Root, and Root precedes Other, so moving B or Other to index 0 is a real
    // change of order.
    const Case cases[] = {
        {"create", [](Tree& t) { t.world.CreateObject("New", &t.b.transform()); }},
        {"clone", [](Tree& t) { t.world.Clone(t.a); }},
        {"deactivate", [](Tree& t) { t.a.SetActive(false); }},
        {"deactivate a parent", [](Tree& t) { t.root.SetActive(false); }},
        {"reparent", [](Tree& t) { t.a.transform().SetParent(&t.b.transform()); }},
        {"reparent to the roots", [](Tree& t) { t.a.transform().SetParent(nullptr); }},
        {"reorder siblings", [](Tree& t) { t.b.transform().SetSiblingIndex(0); }},
        {"reorder roots", [](Tree& t) { t.other.transform().SetSiblingIndex(0); }},
        {"add component", [](Tree& t) { t.b.AddComponent<Marker>(); }},
        {"disable component", [](Tree& t) { t.marker.SetEnabled(false); }},
        {"destroy component", [](Tree& t) { t.world.Destroy(t.marker); }},
        {"destroy object", [](Tree& t) { t.world.Destroy(t.a); }},
        {"destroy immediately", [](Tree& t) { t.world.DestroyImmediate(t.a); }},
    };
    for (const Case& k : cases) {
        Tree t;
        // Running a frame first lets anything left from building the tree settle before the
        // version is read. The Tick after the change gives effects that wait for a frame time to
        // happen.
        t.world.Tick(1.0f / 60);
        const std::uint64_t before = t.world.structureVersion();
        k.change(t);
        t.world.Tick(1.0f / 60);
        EXPECT_NE(t.world.structureVersion(), before) << k.what;
    }
}

TEST(StructureVersion, ReenablingAndReactivatingMoveItAgain) {
    Tree t;
    t.marker.SetEnabled(false);
    // Read after the disabling, so that only the enabling is measured. No Tick follows, so the
    // version must move within the call itself.
    std::uint64_t v = t.world.structureVersion();
    t.marker.SetEnabled(true);
    EXPECT_NE(t.world.structureVersion(), v) << "enable";
    t.a.SetActive(false);
    v = t.world.structureVersion();
    t.a.SetActive(true);
    EXPECT_NE(t.world.structureVersion(), v) << "activate";
    EXPECT_TRUE(t.marker.isActiveAndEnabled());
}

TEST(StructureVersion, StaysWhileTransformsMoveAndFramesRun) {
    Tree t;
    t.world.Tick(1.0f / 60);
    const std::uint64_t before = t.world.structureVersion();
    // The rounds use world and local setters on the children and also turn Root, which carries A
    // and B along without altering who is whose parent.
    for (int i = 0; i < 5; ++i) {
        t.a.transform().SetPosition({1.0f * i, 2, 3});
        t.a.transform().SetLocalRotation(Quaternion::Euler(0, 10.0f * i, 0));
        t.b.transform().SetPositionAndRotation({0, 0, 1.0f * i}, Quaternion::Euler(5.0f * i, 0, 0));
        t.b.transform().SetLocalScale({2, 2, 2});
        t.root.transform().RotateWorld({0, 1, 0}, 15);
        // Asking for what already holds changes nothing either.
        t.a.SetActive(true);
        t.marker.SetEnabled(true);
        t.a.transform().SetParent(&t.root.transform());
        t.world.Tick(1.0f / 60);
    }
    EXPECT_EQ(t.world.structureVersion(), before);
}

}  // namespace
}  // namespace engine
