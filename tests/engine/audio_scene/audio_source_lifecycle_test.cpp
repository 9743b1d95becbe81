// Audio sources follow their objects: play when enabled, stop when disabled, free their voice
// when destroyed, and keep transport state the way the game's music players rely on.
#include "audio_scene_fixture.hpp"

namespace engine::testing {
namespace {

using audio_test::ConstantClip;
using audio_test::RampClip;

// Drives sources through activation, pausing, destruction and movement, and checks both their
// reported state and what reaches the mix. Calls such as Play, Pause and SetActive change the
// reported state at once, while output, events and per-frame figures are read after the next tick.
// The tests therefore alternate a change, a check of the flags, a tick and a check of the sound.
// Positions are counted in frames of 960 samples.
TEST_F(AudioScene, PlayOnAwakeStartsWithTheObjectAndStopsWhenItGoesInactive) {
    SceneObject& bike = world.CreateObject("Bike");
    bike.SetActive(false);
    auto& engineSound = AddSource(bike, RampClip(48000), /*playOnAwake=*/true);
    engineSound.SetLoop(true);
    world.Tick(kFrame);
    EXPECT_FALSE(engineSound.isPlaying()) << "an inactive object makes no sound";
    // The -1 means that nothing audible has been mixed so far.
    EXPECT_EQ(FirstSound(), -1);

    bike.SetActive(true);
    EXPECT_TRUE(engineSound.isPlaying());
    Ticks(3);
    EXPECT_EQ(engineSound.timeSamples(), 3 * kFrameSamples);
    EXPECT_EQ(FirstSound(), kFrameSamples) << "starts with the first sample mixed after the activation";
    EXPECT_EQ(audio.lastFrame().soundingSources, 1);
    EXPECT_GT(audio.lastFrame().peak, 0.0f);

    bike.SetActive(false);
    EXPECT_FALSE(engineSound.isPlaying());
    // Going inactive rewinds the source, unlike Pause, which holds the position.
    EXPECT_EQ(engineSound.timeSamples(), 0);
    world.Tick(kFrame);
    EXPECT_EQ(audio.lastFrame().peak, 0.0f);
    // Play on an inactive object is refused with one warning and leaves the source stopped.
    engineSound.Play();
    EXPECT_FALSE(engineSound.isPlaying());
    EXPECT_EQ(world.log().CountContaining(LogLevel::Warning, "cannot play"), 1u);

    bike.SetActive(true);  // plays again from its start
    world.Tick(kFrame);
    EXPECT_EQ(engineSound.timeSamples(), kFrameSamples);
    engineSound.SetEnabled(false);  // disabling the component alone stops it too
    EXPECT_FALSE(engineSound.isPlaying());
    // The two activations make up the count, so the refused Play is not in it.
    EXPECT_EQ(audio.totals().plays, 2);
}

TEST_F(AudioScene, WithoutPlayOnAwakeASourceWaitsForPlay) {
    SceneObject& o = world.CreateObject("Speaker");
    auto& s = AddSource(o, ConstantClip(4800, 0.5f));
    Ticks(2);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(FirstSound(), -1);
    s.Play();
    world.Tick(kFrame);
    EXPECT_TRUE(s.isPlaying());
    ASSERT_EQ(audio.lastFrame().events.size(), 1u);
    EXPECT_EQ(audio.lastFrame().events[0].kind, AudioEventKind::Play);
    EXPECT_EQ(audio.lastFrame().events[0].objectId, o.id());
    // The event carries the clock at the moment of Play, 1920 after two silent ticks, not the end
    // of the frame it is reported in.
    EXPECT_EQ(audio.lastFrame().events[0].startSample, 2 * kFrameSamples);
    Ticks(5);  // 4800 samples = 5 frames: the clip has ended
    EXPECT_FALSE(s.isPlaying());
    // Counting the tick after Play, six frames have been mixed since the start. The clip filled
    // the first five, so the last one has no sounding source.
    EXPECT_EQ(audio.lastFrame().soundingSources, 0);
}

TEST_F(AudioScene, PauseHoldsThePositionAndPlayRestartsFromTheBeginning) {
    SceneObject& o = world.CreateObject("Music");
    auto& s = AddSource(o, RampClip(48000));
    s.Play();
    Ticks(2);
    s.Pause();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(s.isPaused());
    Ticks(2);
    EXPECT_EQ(s.timeSamples(), 2 * kFrameSamples) << "held while paused";
    // Continues from the held 1920, so one more tick gives 2880.
    s.UnPause();
    world.Tick(kFrame);
    EXPECT_EQ(s.timeSamples(), 3 * kFrameSamples);
    s.Pause();
    s.Play();  // unmuting a music player starts a clip from its start, never resumes
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.timeSamples(), 0);
    world.Tick(kFrame);
    s.SetClip(s.clip());  // assigning the same clip stops and rewinds
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.timeSamples(), 0);
    s.SetMute(true);
    s.Play();
    EXPECT_TRUE(s.isPlaying()) << "mute does not clear the playing flag";
    // Only the two Pause calls count. The Play that followed the second one is a fresh start and
    // adds nothing to the unpauses.
    EXPECT_EQ(audio.totals().pauses, 2);
    EXPECT_EQ(audio.totals().unpauses, 1);
}

TEST_F(AudioScene, DestroyingTheObjectFreesItsVoiceAndSilencesItsOneShots) {
    SceneObject& a = world.CreateObject("A");
    SceneObject& b = world.CreateObject("B");
    auto& sa = AddSource(a, ConstantClip(48000, 0.25f));
    // This source is never played, yet it owns a voice. That makes the voice count 2 before A goes
    // and 1 after, and leaves the mix silent once A is gone.
    AddSource(b, ConstantClip(48000, 0.25f));
    sa.SetLoop(true);
    sa.Play();
    // A full second long, so it would still be sounding after the destruction if it were not cut
    // off.
    sa.PlayOneShot(ConstantClip(48000, 0.5f));
    world.Tick(kFrame);
    EXPECT_EQ(audio.mixer().VoiceCount(), 2);
    EXPECT_EQ(audio.mixer().ActiveOneShots(), 1);
    EXPECT_EQ(audio.liveSources().size(), 2u);

    world.Destroy(a);
    world.Tick(kFrame);  // destroyed at the end of this frame, before it is mixed
    EXPECT_EQ(audio.mixer().VoiceCount(), 1);
    EXPECT_EQ(audio.mixer().ActiveOneShots(), 0);
    EXPECT_EQ(audio.liveSources().size(), 1u);
    EXPECT_EQ(audio.lastFrame().peak, 0.0f);
    EXPECT_EQ(left.back(), 0.0f);
}

TEST_F(AudioScene, TheListenerTransformDecidesWhereASoundIsHeard) {
    SceneObject& ears = world.CreateObject("Camera");
    ears.AddComponent<AudioListener>();
    SceneObject& horn = world.CreateObject("Horn");
    horn.transform().SetPosition({10, 0, 0});
    auto& s = AddSource(horn, ConstantClip(48000, 0.5f));
    // Full blend makes the output depend on where the horn is relative to the listener.
    s.SetSpatialBlend(1);
    s.SetLoop(true);
    s.Play();
    world.Tick(kFrame);
    // Compares the last sample mixed on each side. A ratio is enough to tell the side without
    // fixing the exact pan.
    EXPECT_GT(right.back(), 2 * left.back()) << "a sound on the listener's right";

    // The horn stays at x = 10. Turning the listener by 180 degrees alone moves it from the right
    // ear to the left.
    ears.transform().SetRotation(Quaternion::Euler(0, 180, 0));
    world.Tick(kFrame);
    EXPECT_GT(left.back(), 2 * right.back()) << "the listener turned round";

    // Both channels are summed because the move below changes the pan as well as the distance: the
    // horn goes from 10 units beside the listener to 40 units behind.
    const float before = left.back() + right.back();
    horn.transform().SetPosition({0, 0, 40});  // the source follows its transform
    world.Tick(kFrame);
    EXPECT_LT(left.back() + right.back(), before * 0.5f);
}

}  // namespace
}  // namespace engine::testing
