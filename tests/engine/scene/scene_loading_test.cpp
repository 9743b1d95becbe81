// Scene swaps: objects kept across loads, background loads and their timing, bad names.
#include <gtest/gtest.h>

#include "engine/scene/scene_manager.hpp"
#include "scene_fixture.hpp"

namespace engine::testing {
namespace {

// Requests scene changes from the scene manager and steps the world by hand to see when they take
// effect. The fixture writes two scenes and a build list into the asset folder and loads the list,
// so tests can ask for a scene by name or by index. A request changes nothing by itself: a plain
// load is live after the next Tick, a background load after two, with the file read in the first.
class SceneLoading : public ::testing::Test {
protected:
    SceneLoading() : world(TestWorldSettings("scene-loading")) {
        RegisterTestTypes(world);
        WriteFile(world.assets().Resolve("scenes/menu.json"), R"({"objects": [{"name": "Menu"}]})");
        WriteFile(world.assets().Resolve("scenes/ride.json"),
                  R"({"objects": [{"name": "Track", "components": [{"type": "Counter"}]}]})");
        // The order of the list gives the build index: menu is 0 and ride is 1, which LoadScene(1)
        // and activeBuildIndex depend on.
        WriteFile(world.assets().Resolve("build.json"),
                  R"({"scenes": [{"name": "menu", "file": "scenes/menu.json"}, {"name": "ride", "file": "scenes/ride.json"}]})");
        // This can't be an ASSERT, which returns a value-less result from its function and isn't
        // allowed in a constructor.
        EXPECT_TRUE(world.scenes().LoadBuildList("build.json"));
    }
    World world;
};

TEST_F(SceneLoading, LoadsSwapAtTheNextFrameAndKeepPersistentObjects) {
    world.scenes().LoadScene("menu");
    EXPECT_EQ(world.Find("Menu"), nullptr) << "nothing changes inside the frame of the request";
    world.Tick(0.02f);
    ASSERT_NE(world.Find("Menu"), nullptr);
    EXPECT_EQ(world.scenes().activeSceneName(), "menu");
    EXPECT_EQ(world.scenes().activeBuildIndex(), 0);

    SceneObject& music = world.CreateObject("Music");
    world.KeepAcrossLoads(music);
    world.scenes().LoadScene(1);
    world.Tick(0.02f);
    EXPECT_EQ(world.Find("Menu"), nullptr);
    EXPECT_NE(world.Find("Track"), nullptr);
    // Comparing addresses shows that the kept object is the same one and not a copy made for the
    // new scene.
    EXPECT_EQ(world.Find("Music"), &music);
    EXPECT_EQ(world.scenes().activeSceneName(), "ride");
}

TEST_F(SceneLoading, BackgroundLoadIsDoneOnlyOnceTheSceneIsLive) {
    world.scenes().LoadScene("menu");
    world.Tick(0.02f);
    auto op = world.scenes().LoadSceneAsync("ride");
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(op->isDone);
    world.Tick(0.02f);  // the request's frame ends: file read
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(world.Find("Track"), nullptr);
    EXPECT_NE(world.Find("Menu"), nullptr) << "the old scene stays until the swap";
    world.Tick(0.02f);  // swapped at the start of this frame
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1);
    EXPECT_NE(world.Find("Track"), nullptr);
    EXPECT_EQ(world.Find("Menu"), nullptr);
}

TEST_F(SceneLoading, TheLatestRequestWins) {
    // Two loads in one frame: only the second goes live.
    const int before = world.scenes().loadCount();
    world.scenes().LoadScene("menu");
    world.scenes().LoadScene("ride");
    world.Tick(0.02f);
    EXPECT_EQ(world.scenes().activeSceneName(), "ride");
    // A count one higher, not two, shows that the replaced request was never swapped in on the
    // way.
    EXPECT_EQ(world.scenes().loadCount(), before + 1);
    EXPECT_EQ(world.Find("Menu"), nullptr);

    // A background load replaced by a later plain one reports failure and never goes live.
    auto dropped = world.scenes().LoadSceneAsync("ride");
    world.scenes().LoadScene("menu");
    // Two Ticks give the dropped load as long as a background load needs, so its absence isn't
    // just a matter of timing.
    world.Tick(0.02f);
    world.Tick(0.02f);
    EXPECT_EQ(world.scenes().activeSceneName(), "menu");
    // isDone also becomes true on failure, so failed must be read to tell the two apart.
    EXPECT_TRUE(dropped->isDone);
    EXPECT_TRUE(dropped->failed);

    // A background load requested after a plain one follows it once read.
    world.scenes().LoadScene("ride");
    auto later = world.scenes().LoadSceneAsync("menu");
    world.Tick(0.02f);
    EXPECT_EQ(world.scenes().activeSceneName(), "ride");
    world.Tick(0.02f);
    world.Tick(0.02f);
    EXPECT_EQ(world.scenes().activeSceneName(), "menu");
    EXPECT_TRUE(later->isDone);
    EXPECT_FALSE(later->failed);
}

TEST_F(SceneLoading, UnknownScenesAreReportedAndChangeNothing) {
    world.scenes().LoadScene("menu");
    world.Tick(0.02f);
    world.scenes().LoadScene("credits");
    // An unknown index gives no operation at all, so callers must check for null before polling.
    EXPECT_EQ(world.scenes().LoadSceneAsync(7), nullptr);
    world.Tick(0.02f);
    EXPECT_EQ(world.log().CountContaining(LogLevel::Error, "'credits' couldn't be loaded"), 1u);
    EXPECT_NE(world.Find("Menu"), nullptr);
    EXPECT_EQ(world.scenes().loadCount(), 1);
}

TEST_F(SceneLoading, ABrokenSceneFileLeavesTheCurrentSceneRunning) {
    world.scenes().LoadScene("menu");
    world.Tick(0.02f);
    // The file is overwritten after the build list was loaded. The entry is still found, so the
    // failure comes from the scene's content and reaches the operation and the log.
    WriteFile(world.assets().Resolve("scenes/ride.json"), R"({"objects": [{"name": "Track", "components": [{"type": "Nope"}]}]})");
    auto op = world.scenes().LoadSceneAsync("ride");
    world.Tick(0.02f);
    world.Tick(0.02f);
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(op->failed);
    EXPECT_NE(world.Find("Menu"), nullptr);
    EXPECT_EQ(world.log().CountContaining(LogLevel::Error, "unknown component type \"Nope\""), 1u);
}

}  // namespace
}  // namespace engine::testing
