// Clips and mixer groups named in scene files come through the world's assets.
#include "audio_scene_fixture.hpp"

#include "engine/audio/audio_clip_file.hpp"
#include "engine/audio/audio_mixer_group.hpp"

namespace engine::testing {
namespace {

using audio_test::ConstantClip;

// Loads clips and mixer groups through the world's assets and checks the sound that results. The
// fixture writes a short 24 kHz clip and a group file with a nested parent before a test body
// runs, so scene text can name them by path. The tests then follow those names to shared clips, to
// groups in the mixer and to the level of the captured output. A missing file and groups that
// refer to each other cover the failures.
class AudioSceneFile : public AudioScene {
protected:
    AudioSceneFile() {
        auto clip = ConstantClip(2400, 0.5f, 24000);
        std::filesystem::create_directories(world.assets().Resolve("audio"));
        EXPECT_EQ(WriteWavFile(world.assets().Resolve("audio/engine_loop.wav").string(), *clip, WavSampleFormat::Pcm16), "");
        WriteFile(world.assets().Resolve("audio/music.json"),
                  R"({"type": "AudioMixerGroup", "fields": {"name": "Music", "volume": 0.5, "parent": {"name": "Bus", "volume": 0.5}}})");
    }
};

TEST_F(AudioSceneFile, AClipNamedInASceneIsLoadedOnceAndPlaysOnAwake) {
    LoadSceneText(world, R"({"objects": [
        {"name": "Bike", "components": [{"type": "AudioSource", "fields": {
            "clip": "audio/engine_loop.wav", "loop": true, "volume": 0.5, "pitch": 2,
            "spatialBlend": 0, "minDistance": 2, "maxDistance": 50,
            "outputAudioMixerGroup": "audio/music.json"}}]},
        {"name": "Skid", "components": [{"type": "AudioSource", "fields": {
            "clip": "audio/engine_loop.wav", "playOnAwake": false, "mute": true}}]}
    ]})");
    auto* engineSound = world.Find("Bike")->GetComponent<AudioSource>();
    auto* skid = world.Find("Skid")->GetComponent<AudioSource>();
    ASSERT_NE(engineSound, nullptr);
    ASSERT_NE(engineSound->clip(), nullptr);
    EXPECT_EQ(engineSound->clip()->Name(), "engine_loop");
    EXPECT_EQ(engineSound->clip()->Samples(), 2400);
    EXPECT_EQ(engineSound->clip()->Frequency(), 24000);
    // Pointers are compared, so two equal copies of the clip would fail.
    EXPECT_EQ(engineSound->clip(), skid->clip()) << "one file, one clip";
    EXPECT_TRUE(engineSound->isPlaying());
    EXPECT_FALSE(skid->isPlaying());
    EXPECT_TRUE(skid->mute());

    // No test code makes this group; it exists because the scene's source named its asset.
    AudioMixerGroup* music = audio.mixer().FindGroup("Music");
    ASSERT_NE(music, nullptr);
    ASSERT_NE(music->Parent(), nullptr);
    EXPECT_EQ(music->Parent()->Name(), "Bus");
    EXPECT_EQ(engineSound->voice()->OutputGroup(), music);
    EXPECT_FLOAT_EQ(engineSound->voice()->MinDistance(), 2);

    world.Tick(kFrame);
    // 0.5 (clip) × 0.5 (volume) × 0.5 (Music) × 0.5 (Bus); pitch 2 reads 24 kHz at 48 kHz rate.
    EXPECT_NEAR(left[100], 0.0625f, 1e-4f);
    // Pitch 2 cancels the half-rate clip: 2 × 24000 / 48000 is one clip sample per output sample,
    // so one frame advances 960.
    EXPECT_EQ(engineSound->timeSamples(), static_cast<int>(kFrameSamples));
    // Three frames make 2880 samples, past the clip's 2400, so only a looping source is still
    // playing.
    Ticks(2);
    EXPECT_TRUE(engineSound->isPlaying()) << "loops past the 0.1 s clip";
}

TEST_F(AudioSceneFile, AMissingClipFileFailsTheSceneWithTheFileNamed) {
    SceneFileContent content;
    std::string error;
    EXPECT_FALSE(ReadSceneText(world, R"({"objects": [
        {"name": "Horn", "components": [{"type": "AudioSource", "fields": {"clip": "audio/nope.wav"}}]}
    ]})", "ride.json", content, error));
    // The message has to name both the scene file and the clip, so a reader can find the reference
    // as well as the missing file.
    EXPECT_NE(error.find("ride.json"), std::string::npos) << error;
    EXPECT_NE(error.find("audio/nope.wav"), std::string::npos) << error;
    EXPECT_EQ(world.log().CountContaining(LogLevel::Error, "nope.wav: cannot open file"), 1u);
    world.Tick(kFrame);
    // The failed read must leave no voice behind, even after a frame has run.
    EXPECT_EQ(audio.mixer().VoiceCount(), 0);
}

TEST_F(AudioScene, GroupsMadeByNameAndNamedByAssetsAreTheSameGroup) {
    AudioMixerGroup& music = audio.Group("Music");
    EXPECT_EQ(&audio.Group("Music", "Other"), &music) << "the first making wins";
    // "Master" finds the mixer's built-in root group instead of making a second one.
    EXPECT_EQ(&audio.Group("Master"), &audio.mixer().Master());
    music.SetVolume(0.5f);

    auto asset = std::make_shared<AudioMixerGroupAsset>();
    asset->name = "Music";
    asset->volume = 0.1f;  // only used when the asset makes the group
    SceneObject& o = world.CreateObject("Radio");
    auto& s = AddSource(o, ConstantClip(48000, 0.5f));
    s.SetOutputAudioMixerGroup(asset);
    s.Play();
    world.Tick(kFrame);
    EXPECT_EQ(s.voice()->OutputGroup(), &music);
    // 0.5 (clip) × 0.5 (group) = 0.25. Had the asset's volume replaced the group's, this would be
    // 0.05.
    EXPECT_FLOAT_EQ(left.back(), 0.25f);
    s.SetOutputAudioMixerGroup(nullptr);
    // The change is heard only in newly mixed samples, so a frame has to run before the last one
    // is read.
    world.Tick(kFrame);
    EXPECT_FLOAT_EQ(left.back(), 0.5f) << "back on the master group";

    auto a = std::make_shared<AudioMixerGroupAsset>(), b = std::make_shared<AudioMixerGroupAsset>();
    a->name = "A";
    b->name = "B";
    // The two assets are now each other's parent, so following parents upward would never end.
    a->parent = b;
    b->parent = a;
    // A loop is logged once, and the caller still gets a group with the requested name.
    AudioMixerGroup& ga = audio.GroupFor(*a);
    EXPECT_EQ(ga.Name(), "A");
    EXPECT_EQ(world.log().CountContaining(LogLevel::Error, "form a loop"), 1u);
    a->parent.reset();  // let the pair be freed
}

}  // namespace
}  // namespace engine::testing
