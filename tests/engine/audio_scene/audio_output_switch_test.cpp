// Switching between the sound device and the headless back end keeps the DSP clock whole.
#include <cstdlib>

#include "audio_scene_fixture.hpp"

#include "engine/audio/sdl_audio_output.hpp"

namespace engine::testing {
namespace {

// Switches the audio system between the SDL device and headless mixing and checks that the sample
// clock neither stops nor jumps. The SDL driver is chosen through the environment before the
// switch, so no real hardware is needed.
TEST_F(AudioScene, WithoutASoundDeviceTheWorldStaysHeadless) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string error;
    EXPECT_FALSE(audio.UseSdlOutput(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(audio.usingSdlOutput());
    EXPECT_EQ(world.log().CountContaining(LogLevel::Warning, "audio stays headless"), 1u);
    Ticks(2);
    EXPECT_EQ(audio.dspSamples(), 2 * kFrameSamples);
}

TEST_F(AudioScene, TheDeviceQueueRunsTheClockAndHeadlessTakesOverWhereItStopped) {
    if (!SdlAudioOutputAvailable()) GTEST_SKIP() << "built without SDL2";
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    SceneObject& o = world.CreateObject("Music");
    auto& s = AddSource(o, audio_test::ConstantClip(48000, 0.5f));
    s.SetLoop(true);
    s.Play();
    ASSERT_TRUE(audio.UseSdlOutput()) << "the dummy driver is always there";
    world.Tick(kFrame);
    const std::int64_t queued = audio.dspSamples();
    // A tick alone is worth 960 samples, so a count this high shows that the device queue, not the
    // frame time, drove the clock.
    EXPECT_GE(queued, 4096) << "the device queue is topped up at the end of the frame";
    // The source started at clock 0, so its position equals the clock while that is below the
    // clip's 48000 samples.
    EXPECT_EQ(s.timeSamples(), static_cast<int>(queued));

    audio.UseNullOutput();
    world.Tick(kFrame);
    // Exactly one frame is added to the old count, with no reset and no catching up.
    EXPECT_EQ(audio.dspSamples(), queued + kFrameSamples);
    EXPECT_FALSE(audio.usingSdlOutput());
}

}  // namespace
}  // namespace engine::testing
