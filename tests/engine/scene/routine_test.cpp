// Routines on components: waits by frame, by game time and by condition; stopping with the
// object; restart refused; handles that outlive their routine or world; steady-state starts
// without heap allocation.
#include <gtest/gtest.h>

#include "scene_fixture.hpp"
#include "support/allocation_counter.hpp"

namespace engine::testing {
namespace {

struct Blinker : Component {
    std::vector<std::string> log;
    bool go = false;
    Routine Run() {
        log.push_back("begin@" + std::to_string(time().frameCount()));
        co_await WaitFrame{};
        log.push_back("frame@" + std::to_string(time().frameCount()));
        co_await WaitSeconds{0.1f};
        log.push_back("seconds@" + std::to_string(time().frameCount()));
        co_await WaitUntil{[this] { return go; }};
        log.push_back("until@" + std::to_string(time().frameCount()));
    }
};

TEST(Routines, WaitsResumeOnTheRightFrames) {
    World world(TestWorldSettings("routines"));
    Blinker& b = world.CreateObject("B").AddComponent<Blinker>();
    world.Tick(0.02f);  // frame 1
    RoutineHandle h = b.StartRoutine(b.Run());
    EXPECT_EQ(b.log, (std::vector<std::string>{"begin@1"})) << "runs at once to its first wait";
    for (int i = 0; i < 8; ++i) world.Tick(0.02f);  // frames 2..9
    // Frame 2 resumes after one frame; 0.1 s from frame 2's time (0.02) is due at 0.12 (frame 7).
    EXPECT_EQ(b.log, (std::vector<std::string>{"begin@1", "frame@2", "seconds@7"}));
    EXPECT_TRUE(h.IsRunning());
    b.go = true;
    world.Tick(0.02f);
    EXPECT_EQ(b.log.back(), "until@10");
    EXPECT_FALSE(h.IsRunning());
    EXPECT_THROW(h.Restart(), NotSupportedError);
}

TEST(Routines, DeactivatingTheObjectStopsItsRoutines) {
    World world(TestWorldSettings("routines-stop"));
    SceneObject& o = world.CreateObject("B");
    Blinker& b = o.AddComponent<Blinker>();
    RoutineHandle h = b.StartRoutine(b.Run());
    o.SetActive(false);
    EXPECT_FALSE(h.IsRunning());
    for (int i = 0; i < 3; ++i) world.Tick(0.02f);
    EXPECT_EQ(b.log.size(), 1u);
    EXPECT_FALSE(b.StartRoutine(b.Run()).IsRunning()) << "inactive objects cannot start routines";
    EXPECT_EQ(b.log.size(), 1u);
}

// Starts a short pause every few frames, the way the bike shifts gear.
struct Shifter : Component {
    int every = 10;
    int started = 0, finished = 0;
    bool shifting = false;
    void OnFrame() override {
        if (time().frameCount() % every == 0) {
            ++started;
            StartRoutine(Shift());
        }
    }
    Routine Shift() {
        shifting = true;
        co_await WaitSeconds{0.3f};
        shifting = false;
        ++finished;
    }
};

TEST(Routines, StartingAndFinishingAllocateNothingOnceWarm) {
    World world(TestWorldSettings("routines-alloc"));
    Shifter& s = world.CreateObject("Bike").AddComponent<Shifter>();
    const float dt = 1.0f / 60;
    for (int i = 0; i < 60; ++i) world.Tick(dt);
    const int startedBefore = s.started, finishedBefore = s.finished;
    const long before = HeapAllocations();
    for (int i = 0; i < 300; ++i) world.Tick(dt);
    const long allocations = HeapAllocations() - before;
    // 0.3 s is 18 frames: a start every 10 frames keeps two pauses overlapping at times.
    EXPECT_EQ(s.started - startedBefore, 30);
    EXPECT_GE(s.finished - finishedBefore, 29);
    EXPECT_EQ(allocations, 0);
}

Routine CountFrames(int& frames, int upTo) {
    while (frames < upTo) {
        co_await WaitFrame{};
        ++frames;
    }
}

TEST(Routines, AStaleHandleNeitherSeesNorStopsTheRoutineThatReusedItsSlot) {
    World world(TestWorldSettings("routines-stale"));
    Blinker& b = world.CreateObject("B").AddComponent<Blinker>();
    int frames = 0;
    RoutineHandle first = b.StartRoutine(CountFrames(frames, 1));
    world.Tick(0.02f);
    ASSERT_FALSE(first.IsRunning());
    // With nothing else running, the next routine takes the slot the first one left.
    RoutineHandle second = b.StartRoutine(b.Run());
    EXPECT_FALSE(first.IsRunning());
    first.Stop();
    for (int i = 0; i < 8; ++i) world.Tick(0.02f);
    EXPECT_TRUE(second.IsRunning());
    EXPECT_EQ(b.log.size(), 3u) << "the second routine went on through its waits";
    second.Stop();
    EXPECT_FALSE(second.IsRunning());
    b.go = true;
    world.Tick(0.02f);
    EXPECT_EQ(b.log.size(), 3u) << "a stopped routine does not resume";
}

TEST(Routines, AHandleOutlivingItsWorldReportsNotRunning) {
    RoutineHandle h;
    {
        World world(TestWorldSettings("routines-world-ends"));
        Blinker& b = world.CreateObject("B").AddComponent<Blinker>();
        h = b.StartRoutine(b.Run());
        world.Tick(0.02f);
        ASSERT_TRUE(h.IsRunning());
    }
    EXPECT_FALSE(h.IsRunning());
    h.Stop();
}

struct Loader : Component {
    bool* ran = nullptr;
    Routine Load(std::string scene) {
        *ran = true;
        co_await WaitFrame{};
        *ran = !scene.empty();
    }
};

TEST(Routines, AnUnstartedRoutineKeptBeyondItsWorldRunsNothingWhenDestroyed) {
    bool ran = false;
    {
        Routine late;
        {
            World world(TestWorldSettings("routines-unstarted"));
            Loader& l = world.CreateObject("L").AddComponent<Loader>();
            l.ran = &ran;
            late = l.Load("a scene name long enough to live on the heap");
            world.Tick(0.02f);
        }
        EXPECT_TRUE(late.valid());
    }  // its frame goes back to the pool the ended world left behind
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace engine::testing
