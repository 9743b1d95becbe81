// Sources through scene loads and copies: a kept source plays on across a load while the old
// scene's sources are freed; a copied source gets a voice of its own.
#include "audio_scene_fixture.hpp"

#include "engine/audio/audio_clip_file.hpp"
#include "engine/scene/scene_manager.hpp"

namespace engine::testing {
namespace {

// Checks how many mixer voices exist as sources are loaded, kept, freed and cloned. One test
// writes a clip and two scenes into the world's assets, then loads the scenes in turn while a
// source on a kept object plays. The other clones an object that is already sounding and compares
// the two sources. World and audio come from the fixture, and each load is followed by a tick
// before its result is checked.
TEST_F(AudioScene, AKeptSourcePlaysOnAcrossALoadAndTheOldScenesSourcesAreFreed) {
    std::filesystem::create_directories(world.assets().Resolve("audio"));
    ASSERT_EQ(WriteWavFile(world.assets().Resolve("audio/skid.wav").string(), *audio_test::ConstantClip(4800, 0.25f)), "");
    WriteFile(world.assets().Resolve("scenes/a.json"), R"({"objects": [
        {"name": "Skid", "components": [{"type": "AudioSource", "fields": {"clip": "audio/skid.wav", "loop": true}}]}]})");
    WriteFile(world.assets().Resolve("scenes/b.json"), R"({"objects": [{"name": "Empty"}]})");
    WriteFile(world.assets().Resolve("build.json"),
              R"({"scenes": [{"name": "a", "file": "scenes/a.json"}, {"name": "b", "file": "scenes/b.json"}]})");
    ASSERT_TRUE(world.scenes().LoadBuildList("build.json"));

    SceneObject& holder = world.CreateObject("MusicManager");
    // Marked before the first load, so both loads have to spare this object and the source added
    // to it.
    world.KeepAcrossLoads(holder);
    auto& music = AddSource(holder, audio_test::RampClip(48000));
    music.Play();
    world.scenes().LoadScene("a");
    world.Tick(kFrame);
    ASSERT_NE(world.Find("Skid"), nullptr);
    EXPECT_TRUE(world.Find("Skid")->GetComponent<AudioSource>()->isPlaying());
    // One voice for the kept music and one for Skid, which plays although nothing calls Play on
    // it.
    EXPECT_EQ(audio.mixer().VoiceCount(), 2);

    world.scenes().LoadScene("b");
    world.Tick(kFrame);
    EXPECT_EQ(world.Find("Skid"), nullptr);
    EXPECT_EQ(audio.mixer().VoiceCount(), 1);
    EXPECT_TRUE(music.isPlaying());
    // Two ticks have run since Play, so the position is 2 * 960 = 1920 samples. A restart at the
    // second load would leave 960.
    EXPECT_EQ(music.timeSamples(), 2 * kFrameSamples) << "the load did not interrupt it";
}

TEST_F(AudioScene, ACopiedSourceGetsItsOwnVoiceAndPlaysOnAwake) {
    SceneObject& bike = world.CreateObject("Bike");
    // Clip, loop and pitch are set while the object is inactive, so the activation below is what
    // starts the sound.
    bike.SetActive(false);
    auto& engineSound = AddSource(bike, audio_test::ConstantClip(48000, 0.25f), /*playOnAwake=*/true);
    engineSound.SetLoop(true);
    engineSound.SetPitch(1.5f);
    bike.SetActive(true);
    world.Tick(kFrame);
    SceneObject& copy = world.Clone(bike);
    auto* copied = copy.GetComponent<AudioSource>();
    ASSERT_NE(copied, nullptr);
    // No tick has run since Clone, so the copy must have its voice and be playing as soon as the
    // call returns.
    ASSERT_NE(copied->voice(), nullptr);
    EXPECT_NE(copied->voice(), engineSound.voice());
    EXPECT_TRUE(copied->isPlaying());
    EXPECT_TRUE(copied->loop());
    // Read from the voice rather than the component, which shows that the copied pitch reached the
    // mixer.
    EXPECT_FLOAT_EQ(copied->voice()->Pitch(), 1.5f);
    EXPECT_EQ(audio.mixer().VoiceCount(), 2);
    world.Tick(kFrame);
    EXPECT_EQ(audio.liveSources().size(), 2u);
    EXPECT_EQ(audio.lastFrame().soundingSources, 2);
}

}  // namespace
}  // namespace engine::testing
