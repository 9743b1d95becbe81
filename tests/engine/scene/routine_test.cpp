// Routines on components: waits by frame, by game time and by condition; stopping with the
// object; restart refused.
#include <gtest/gtest.h>

#include "scene_fixture.hpp"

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

}  // namespace
}  // namespace engine::testing
