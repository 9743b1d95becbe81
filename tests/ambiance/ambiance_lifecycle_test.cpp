// The one persistent manager across scene loads, the ambience level, and areas that come and
// go with their scenes.
#include "ambiance_fixture.hpp"

#include <filesystem>
#include <fstream>

#include "engine/scene/assets.hpp"
#include "engine/scene/scene_manager.hpp"

namespace rivlo::testing {
namespace {

using audio_test::ConstantClip;

TEST_F(AmbianceTest, TheAmbienceLevelIsClampedToZeroToOne) {
    EXPECT_EQ(AmbianceMgr::ambientLevel(world), 1) << "default";
    // 1.5 is stored as 1 and -1 as 0, while 0.25 comes back unchanged. All of these are exact
    // floats, so plain equality is enough.
    for (auto [set, stored] : {std::pair{1.5f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}}) {
        AmbianceMgr::SetAmbientLevel(world, set);
        EXPECT_EQ(AmbianceMgr::ambientLevel(world), stored) << set;
    }
}

TEST_F(AmbianceTest, AnAreaMakesTheManagerWhichReplacesAnOlderOne) {
    EXPECT_FALSE(AmbianceMgr::Exists(world));
    // No tick runs before the next check, so enabling the area must make the manager at once.
    AddArea("Wind", AmbianceFalloff::Global);
    ASSERT_TRUE(AmbianceMgr::Exists(world));
    AmbianceMgr& first = AmbianceMgr::Instance(world);
    EXPECT_EQ(first.sceneObject().name(), "MusicManager");
    EXPECT_TRUE(first.sceneObject().persistent());

    engine::SceneObject& other = world.CreateObject("OtherManager");
    AmbianceMgr& second = other.AddComponent<AmbianceMgr>();
    EXPECT_EQ(&AmbianceMgr::Instance(world), &second);
    // The newcomer is already the instance before this tick; the older component is checked only
    // after it. The older one's object must survive, because the next line finds it by name and
    // dereferences the result.
    world.Tick(kFrame);
    EXPECT_EQ(world.Find("MusicManager")->GetComponent<AmbianceMgr>(), nullptr) << "the older one is destroyed";
    EXPECT_EQ(&AmbianceMgr::Instance(world), &second);
}

// Writes a scene with one area whose clips hold constant levels, 0.25 for the loop and 0.125 for
// the chirp, so the sum in a captured sample tells which of them are sounding.
class AmbianceScenes : public AmbianceTest {
protected:
    AmbianceScenes() {
        world.assets().Add(typeid(engine::AudioClip), "audio/hum.wav", std::static_pointer_cast<void>(ConstantClip(4800, 0.25f, 48000, "hum")));
        world.assets().Add(typeid(engine::AudioClip), "audio/chirp.wav", std::static_pointer_cast<void>(ConstantClip(9600, 0.125f, 48000, "chirp")));
        scene = world.assets().root() / "woods.json";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a test loads it.
        std::ofstream(scene) << R"({"scene": "woods", "objects": [
            {"name": "MainCamera", "components": [{"type": "Camera"}, {"type": "AudioListener"}]},
            {"name": "Woods", "components": [{"type": "AmbientArea", "fields": {"falloff": "Global", "ambient": {
                "name": "Woods", "backgroundLoops": ["audio/hum.wav"],
                "randomSounds": [{"clips": ["audio/chirp.wav"], "delay": 0.3, "volume": 1, "pitch": 1}]}}}]}]})";
    }
    std::filesystem::path scene;
};

TEST_F(AmbianceScenes, AReloadKeepsTheManagerReRegistersTheAreaAndStopsTheOldLoop) {
    ASSERT_TRUE(world.scenes().LoadSceneFileNow(scene));
    // 20 ticks of 0.02 s make 0.4 s. The chirp starts at 0.3 s and lasts 9600 / 48000 = 0.2 s, so
    // the last sample holds it together with the loop.
    Ticks(20);
    AmbianceMgr* manager = &AmbianceMgr::Instance(world);
    EXPECT_EQ(manager->listener, &world.Find("MainCamera")->transform()) << "the main camera is the listener";
    ASSERT_EQ(AmbianceMgr::shared(world).ambientAreas.size(), 1u);
    EXPECT_FLOAT_EQ(left.back(), 0.25f + 0.125f) << "the loop and a chirp";

    for (int load = 0; load < 3; ++load) {
        ASSERT_TRUE(world.scenes().LoadSceneFileNow(scene));
        Ticks(40);
        EXPECT_EQ(CountObjects("MusicManager"), 1);
        EXPECT_EQ(&AmbianceMgr::Instance(world), manager);
        const auto& areas = AmbianceMgr::shared(world).ambientAreas;
        ASSERT_EQ(areas.size(), 1u);
        // The single entry must belong to the newly loaded object, so the old area has to leave
        // the list with its scene.
        EXPECT_EQ(areas[0], world.Find("Woods")->GetComponent<AmbientArea>());
        EXPECT_EQ(manager->listener, &world.Find("MainCamera")->transform()) << "the new scene's camera";
        EXPECT_EQ(BackgroundSources(), 1) << "the old area's source was stopped and reused";
        // One loop is heard, not one per load.
        std::size_t loudest = 0;
        // At 48 kHz, 960 samples are one 0.02 s tick.
        for (std::size_t i = left.size() - 960; i < left.size(); ++i) loudest = left[i] > left[loudest] ? i : loudest;
        // Two loops together would reach 0.5 and break this limit of 0.375 even with no chirp
        // sounding.
        EXPECT_LE(left[loudest], 0.25f + 0.125f + 1e-6f);
        EXPECT_GE(left.back(), 0.25f - 1e-6f);
    }
}

TEST_F(AmbianceScenes, DisablingAnAreaStopsItsLoopButLetsOneShotsFinish) {
    ASSERT_TRUE(world.scenes().LoadSceneFileNow(scene));
    Ticks(18);  // a 0.2 s chirp began 0.3 s after the load
    AmbientArea* woods = world.Find("Woods")->GetComponent<AmbientArea>();
    engine::AudioSource* loop = woods->clipPlayer->src;
    ASSERT_TRUE(loop->isPlaying());
    woods->SetEnabled(false);
    EXPECT_FALSE(loop->isPlaying());
    // The captured samples still end with the block mixed before the area was disabled, so a tick
    // is needed to hear the change. The chirp runs until 0.5 s and this tick ends at 0.38 s.
    Ticks(1);
    EXPECT_FLOAT_EQ(left.back(), 0.125f) << "the chirp plays on";
    Ticks(60);
    EXPECT_EQ(left.back(), 0);
    EXPECT_EQ(AmbianceMgr::shared(world).audioSourcePool.size(), 1u) << "the stopped loop went back to the pool";
}

}  // namespace
}  // namespace rivlo::testing
