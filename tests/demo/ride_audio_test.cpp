// What a ride sounds like, recorded as `rivlo ride --audio` does: the crash sound is in the
// recording from the very sample the crash started it on, and nothing else changes with it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bike/ragdoll_activator.hpp"
#include "demo_world.hpp"
#include "engine/audio/audio_recorder.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"

namespace rivlo::testing {
namespace {

struct Recording {
    std::vector<float> samples;  // interleaved stereo
    std::int64_t crashSample = -1;  // where the crash sound starts in the recording
    int crashClipFrames = 0;       // its length in recording samples
    long crashFrame = -1, ragdollFrame = -1;
    std::int64_t crashFrameAudio = -1;  // where the audio of the crash frame starts in the recording
};

// The demo ride for `seconds`; with `muteCrash` the crash sound's source is muted.
Recording RideTheDemo(double seconds, bool muteCrash) {
    DemoWorld d;
    EXPECT_TRUE(d.world.scenes().LoadSceneFileNow(RIVLO_SOURCE_DIR "/assets/scenes/ride.json"));
    auto& audio = d.world.system<engine::AudioSystem>();
    engine::AudioRecorder recorder(audio, seconds);
    d.ScriptFile("inputs/demo.txt");
    engine::SceneObject* crashSound = d.world.Find("CrashSound");
    EXPECT_NE(crashSound, nullptr);
    if (muteCrash) crashSound->GetComponent<engine::AudioSource>()->SetMute(true);
    auto* sport = d.Get<RagdollActivator>("SpawnPoint/Sport");
    Recording r;
    std::int64_t frameStart = 0;
    d.Play(seconds, [&](double) {
        if (r.ragdollFrame < 0 && sport->isRagdollActivated) r.ragdollFrame = d.frame;
        for (const engine::AudioEvent& e : audio.lastFrame().events) {
            if (e.kind != engine::AudioEventKind::PlayOneShot || e.objectId != crashSound->id()) continue;
            r.crashFrame = d.frame;
            r.crashSample = e.startSample - recorder.StartSample();
            r.crashClipFrames = static_cast<int>(std::ceil(e.clip->Length() * 48000));
            r.crashFrameAudio = frameStart - recorder.StartSample();
        }
        frameStart = audio.lastFrame().dspSampleEnd;
    });
    r.samples.assign(recorder.Samples().begin(), recorder.Samples().end());
    return r;
}

TEST(RideAudio, TheRecordingHoldsTheCrashSoundFromTheCrashsSampleOn) {
    const Recording heard = RideTheDemo(12, false);
    const Recording muted = RideTheDemo(12, true);
    ASSERT_GE(heard.crashSample, 0) << "the demo crashes within 12 s";
    EXPECT_EQ(heard.crashFrame, heard.ragdollFrame) << "the sound starts in the frame of the crash";
    EXPECT_EQ(heard.crashSample, muted.crashSample);
    EXPECT_EQ(heard.crashSample, heard.crashFrameAudio) << "at the start of that frame's audio";
    ASSERT_EQ(heard.samples.size(), muted.samples.size());

    // The crash sound is the whole difference: none before its first sample, all of it within
    // the clip's length after.
    const auto start = static_cast<std::size_t>(heard.crashSample) * 2;
    const auto end = start + static_cast<std::size_t>(heard.crashClipFrames + 2) * 2;
    std::size_t firstDifference = heard.samples.size();
    double energy = 0;
    for (std::size_t i = 0; i < heard.samples.size(); ++i) {
        const double d = static_cast<double>(heard.samples[i]) - muted.samples[i];
        if (d == 0) continue;
        firstDifference = std::min(firstDifference, i);
        ASSERT_LT(i, end) << "nothing changes after the crash sound ends";
        energy += d * d;
    }
    EXPECT_GE(firstDifference, start);
    EXPECT_LT(firstDifference, start + 2 * 48) << "within the first millisecond of its fade-in";
    const double rms = std::sqrt(energy / static_cast<double>(end - start));
    EXPECT_GT(rms, 0.05) << "a loud crash";
}

}  // namespace
}  // namespace rivlo::testing
