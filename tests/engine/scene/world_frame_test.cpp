// The order in which the world calls components, through activation cascades, templates and
// destruction, seen as a list of "object.callback" entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/template.hpp"
#include "engine/scene/world.hpp"
#include "support/test_world.hpp"

namespace engine {
namespace {

// Drives a World by hand, through SetActive, Destroy and Tick, and compares the callbacks it makes
// with an expected list. A Recorder appends its object's name and the callback to a vector that
// belongs to the test, and stays silent while its pointer to that vector is null. The tests clear
// the vector between phases, so an expected list covers just the calls since the last clear.
// Further tests check that a template copy points at its own parts, that an EventList can change
// while it is being invoked, and that objects made halfway through an activation still go live.
struct Recorder : Component {
    static constexpr const char* kTypeName = "Recorder";
    std::vector<std::string>* calls = nullptr;
    void Add(const char* what) {
        if (calls) calls->push_back(sceneObject().name() + "." + what);
    }
    void OnCreate() override { Add("create"); }
    void OnEnable() override { Add("enable"); }
    void OnStart() override { Add("start"); }
    void OnFixedStep() override { Add("fixed"); }
    void OnFrame() override { Add("frame"); }
    void OnAfterFrame() override { Add("after"); }
    void OnDisable() override { Add("disable"); }
    void OnDestroy() override { Add("destroy"); }
};

WorldSettings TestSettings() {
    WorldSettings s = testing::IsolatedWorldSettings();
    return s;
}

Recorder& AddRecorder(SceneObject& o, std::vector<std::string>& calls) {
    // Added while the object is inactive, so that creation happens when it goes live.
    Recorder& r = o.AddComponent<Recorder>();
    // The list is set after AddComponent returns, so callbacks made inside that call go
    // unrecorded. A test that expects the create and enable entries has to deactivate the object
    // first.
    r.calls = &calls;
    return r;
}

TEST(WorldFrame, CallbacksFollowTheFrameOrder) {
    std::vector<std::string> calls;  // outlives the world, which reports its last callbacks
    World world(TestSettings());
    SceneObject& a = world.CreateObject("A");
    a.SetActive(false);
    AddRecorder(a, calls);
    a.SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"A.create", "A.enable"}));
    calls.clear();

    world.Tick(0.02f);  // exactly one fixed step
    EXPECT_EQ(calls, (std::vector<std::string>{"A.start", "A.fixed", "A.frame", "A.after"}));
    calls.clear();

    world.Tick(0.01f);  // not enough time for a fixed step
    EXPECT_EQ(calls, (std::vector<std::string>{"A.frame", "A.after"}));
    calls.clear();
    world.Tick(0.05f);  // 0.01 carried + 0.05: three fixed steps
    // Without the carried 0.01 the 0.05 would give two steps, so a count of three also shows that
    // the remainder of the previous Tick is kept.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "A.fixed"), 3);
}

TEST(WorldFrame, ActivationCascadesParentsBeforeChildren) {
    std::vector<std::string> calls;  // outlives the world, which reports its last callbacks
    World world(TestSettings());
    SceneObject& parent = world.CreateObject("P");
    parent.SetActive(false);
    // The child is active in itself but sits under an inactive parent, so neither recorder is
    // created until the parent goes live.
    SceneObject& child = world.CreateObject("C", &parent.transform());
    AddRecorder(parent, calls);
    AddRecorder(child, calls);
    parent.SetActive(true);
    // The parent gets both its callbacks before the child gets its first; the cascade does not
    // create everything and then enable everything.
    EXPECT_EQ(calls, (std::vector<std::string>{"P.create", "P.enable", "C.create", "C.enable"}));
    calls.clear();

    parent.SetActive(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"P.disable", "C.disable"}));
    EXPECT_FALSE(child.activeInHierarchy());
    // The child keeps its own flag when the parent is switched off; what changes is the state that
    // takes its ancestors into account.
    EXPECT_TRUE(child.activeSelf());
    calls.clear();

    world.Destroy(parent);
    EXPECT_TRUE(calls.empty()) << "destruction waits for the end of the frame";
    world.Tick(0.02f);
    // The child goes with its parent. No disable entries come before these, because both
    // components were already disabled by the SetActive(false) above.
    EXPECT_EQ(calls, (std::vector<std::string>{"P.destroy", "C.destroy"}));
    EXPECT_EQ(world.Find("P"), nullptr);
}

TEST(WorldFrame, ComponentsAddedDuringAFrameStartBeforeTheirFirstStep) {
    std::vector<std::string> calls;  // outlives the world, which reports its last callbacks
    World world(TestSettings());
    struct Spawner : Component {
        std::vector<std::string>* calls = nullptr;
        bool done = false;
        void OnFrame() override {
            // Without this guard a further N would be made in the second Tick, and its create and
            // enable would mix with the expected list.
            if (done) return;
            done = true;
            SceneObject& o = world().CreateObject("N");
            o.SetActive(false);
            o.AddComponent<Recorder>().calls = calls;
            o.SetActive(true);
        }
    };
    // The list may be set late here, on a live object: the Spawner first uses it in OnFrame, which
    // waits for Tick.
    world.CreateObject("S").AddComponent<Spawner>().calls = &calls;
    world.Tick(0.02f);
    // SetActive(true) gives create and enable at once, in the middle of OnFrame. The after phase
    // of this same Tick is still to come, yet N gets no entry for it, because it has not started.
    EXPECT_EQ(calls, (std::vector<std::string>{"N.create", "N.enable"})) << "no step before its start";
    calls.clear();
    world.Tick(0.02f);
    EXPECT_EQ(calls, (std::vector<std::string>{"N.start", "N.fixed", "N.frame", "N.after"}));
}

TEST(WorldFrame, ComponentsOfOneExecutionOrderRunInCreationOrder) {
    // Later components reuse the memory of destroyed ones, so their addresses come first.
    std::vector<std::string> calls;  // outlives the world, which reports its last callbacks
    World world(TestSettings());
    std::vector<SceneObject*> scrap;
    // The scrap objects take up memory before First exists and give it back later. Their recorders
    // get no list, so their destruction leaves nothing in calls.
    for (int i = 0; i < 16; ++i) scrap.push_back(&world.CreateObject("Scrap" + std::to_string(i)));
    for (SceneObject* o : scrap) o->AddComponent<Recorder>();
    SceneObject& first = world.CreateObject("First");
    AddRecorder(first, calls);
    for (SceneObject* o : scrap) world.Destroy(*o);
    // Destroy takes effect at the end of a frame, so a Tick has to pass before the scrap is gone
    // and Second and Third can be added.
    world.Tick(0.01f);
    world.Tick(0.01f);
    for (const char* name : {"Second", "Third"}) AddRecorder(world.CreateObject(name), calls);
    // This third frame lets Second and Third start. The clear after it drops those entries, which
    // leaves a plain frame to compare.
    world.Tick(0.01f);
    calls.clear();
    world.Tick(0.01f);  // the fourth 0.01 s frame, with the second fixed step
    // Entries are grouped by phase first and by creation order within a phase: all three fixed
    // steps come before the first frame callback.
    EXPECT_EQ(calls, (std::vector<std::string>{"First.fixed", "Second.fixed", "Third.fixed", "First.frame",
                                               "Second.frame", "Third.frame", "First.after", "Second.after",
                                               "Third.after"}));
}

// Its fields cover the three cases a copy has to tell apart: a reference into the template, a
// reference out of it and a plain value.
struct Follower : Component {
    static constexpr const char* kTypeName = "Follower";
    Transform* target = nullptr;
    SceneObject* outside = nullptr;
    float speed = 1;
    static void Reflect(Reflector<Follower>& r) {
        r.Field("target", &Follower::target).Field("outside", &Follower::outside).Field("speed", &Follower::speed);
    }
};

TEST(WorldFrame, InstantiatingATemplateRemapsInnerReferences) {
    World world(TestSettings());
    SceneObject& outside = world.CreateObject("Outside");
    Template tpl(world, "Bike");
    SceneObject& wheel = tpl.CreateObject("Wheel");
    Follower& f = tpl.root().AddComponent<Follower>();
    f.target = &wheel.transform();
    f.outside = &outside;
    // Differs from the default of 1, so a copy that was merely constructed, with no fields carried
    // over, would fail the check below.
    f.speed = 7;

    SceneObject& copy = world.Instantiate(tpl, Vector3{1, 2, 3}, Quaternion::Identity());
    Follower* cf = copy.GetComponent<Follower>();
    ASSERT_NE(cf, nullptr);
    EXPECT_EQ(cf->speed, 7);
    ASSERT_NE(cf->target, nullptr);
    // Compares addresses, since the template's wheel has the same name: the copy must point at the
    // Wheel under its own root.
    EXPECT_EQ(&cf->target->sceneObject(), &copy.transform().Find("Wheel")->sceneObject());
    EXPECT_EQ(cf->outside, &outside) << "references outside the template are kept";
    EXPECT_EQ(copy.transform().position(), (Vector3{1, 2, 3}));
    EXPECT_FALSE(tpl.root().activeInHierarchy()) << "templates never go live";
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(EventList, ListenersMayRemoveThemselvesAndAddOthersWhileInvoked) {
    EventList e;
    std::vector<int> calls;
    // The listener captures this by reference because its id is known only once AddListener has
    // returned. It reads the value later, during Invoke.
    int selfId = 0;
    selfId = e.AddListener([&] {
        calls.push_back(1);
        e.RemoveListener(selfId);
        // Runs after the listener has removed itself and still reaches e and calls through its
        // captures, so the list must keep a running callback alive until it returns.
        e.AddListener([&] { calls.push_back(3); });
    });
    e.AddListener([&] { calls.push_back(2); });
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{1, 2})) << "a listener added during the call waits for the next one";
    calls.clear();
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{2, 3}));
    // Left are the listener that pushes 2 and the one that pushes 3. The second Invoke added no
    // more, as the listener that does so was gone.
    EXPECT_EQ(e.listenerCount(), 2u);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A creation callback that builds a child under one of its own descendants, which goes live
// later in the same activation (a bike making its tyre smoke under the rear wheel).
struct SmokeMaker : Component {
    void OnCreate() override {
        // Needs the Wheel to exist already, which is why the test creates it before it activates
        // the bike.
        Transform* wheel = transform().Find("Wheel");
        // At this point the cascade has reached the bike but not the wheel, so the new object
        // hangs under a parent that is not live yet.
        world().CreateObject("Smoke", wheel).AddComponent<Recorder>();
    }
};

TEST(WorldFrame, ObjectsMadeUnderADescendantDuringCreationGoLiveWithIt) {
    World world(TestSettings());
    SceneObject& bike = world.CreateObject("Bike");
    bike.SetActive(false);
    world.CreateObject("Wheel", &bike.transform());
    bike.AddComponent<SmokeMaker>();
    bike.SetActive(true);
    SceneObject* smoke = world.Find("Bike/Wheel/Smoke");
    ASSERT_NE(smoke, nullptr);
    // The cascade has to visit children that were added while it was under way. One that worked
    // from a list of descendants taken at the start would miss Smoke.
    EXPECT_TRUE(smoke->activeInHierarchy());
    EXPECT_TRUE(smoke->GetComponent<Recorder>()->isActiveAndEnabled());
}

}  // namespace
}  // namespace engine
