// Transport of a voice on the mixer, checked sample by sample through the null output.
#include <gtest/gtest.h>

#include "audio_test_support.hpp"
#include "engine/audio/audio_voice.hpp"

using namespace engine;
using namespace audio_test;

// Plays clips through a voice and compares what the mixer put out with exact sample numbers at 48
// kHz. A test sets up the voice, starts it, advances the mixer and then reads the captured left
// channel or the voice's position. Time moves only when a test mixes a number of samples or passes
// frame seconds to the output, so the results don't depend on the machine's speed. Ramp clips
// identify which clip sample was heard, and constant clips show levels and edges.
TEST(AudioMixer, DspClockCountsMixedSamplesDrivenByFrameTime) {
    AudioMixer mixer;
    NullAudioOutput output(mixer);
    for (int frame = 0; frame < 600; ++frame) output.Update(1.0 / 60.0);  // 800 samples each
    EXPECT_EQ(mixer.SamplesMixed(), 480000);
    EXPECT_DOUBLE_EQ(mixer.DspTime(), 10.0);
    // 0.0101 s is 484.8 samples, so three frames make 1454.4. Cutting each frame to whole samples
    // would give 1452 and rounding each would give 1455, so 1454 proves the fraction is carried
    // over.
    for (int frame = 0; frame < 3; ++frame) output.Update(0.0101);  // 484.8 samples each
    EXPECT_EQ(mixer.SamplesMixed(), 480000 + 1454);                  // 1454.4, the rest carried
    // A negative frame time neither mixes anything nor turns the clock back.
    output.Update(-1.0);
    EXPECT_EQ(mixer.SamplesMixed(), 480000 + 1454);
}

TEST(AudioMixer, ScheduledClipStartsAtItsDspSample) {
    CapturedMix mix;
    // Mixing first moves the clock off zero, which shows that the start time is a point on the DSP
    // clock and not a delay from the call.
    mix.Mix(1000);
    AudioVoice voice(mix.mixer);
    voice.SetClip(RampClip(2000));
    const double startTime = 0.25;  // sample 12000
    voice.PlayScheduled(startTime);
    EXPECT_TRUE(voice.IsPlaying()) << "a scheduled voice counts as playing before it starts";
    EXPECT_TRUE(voice.IsWaitingForStart());
    // These frames run from sample 1000 to 25000 in steps of 800. Sample 12000 lies inside the
    // frame that covers 11400 to 12200, so the start has to be placed within a block, not at its
    // edge.
    for (int frame = 0; frame < 30; ++frame) mix.output.Update(1.0 / 60.0);
    ASSERT_EQ(mix.FirstSound(), 12000);
    EXPECT_EQ(mix.EndOfSound(), 14000);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(RampIndex(mix.left[12000 + static_cast<std::size_t>(i)]), i) << i;
    EXPECT_FALSE(voice.IsPlaying());
    EXPECT_EQ(voice.TimeSamples(), 0);
}

TEST(AudioMixer, ScheduleInThePastStartsAtTheNextSample) {
    CapturedMix mix;
    mix.Mix(500);
    AudioVoice voice(mix.mixer);
    voice.SetClip(ConstantClip(10, 1.0f));
    voice.PlayScheduled(0.001);  // sample 48, already mixed
    mix.Mix(100);
    // The clip is only 10 samples long. Had the voice skipped the 452 samples it was late by,
    // nothing would be heard, so sound at 500 means it starts late but from its beginning.
    EXPECT_EQ(mix.FirstSound(), 500);
}

TEST(AudioMixer, PitchTwoEndsTheClipInHalfItsLength) {
    CapturedMix mix;
    AudioVoice voice(mix.mixer);
    voice.SetClip(RampClip(4800));
    voice.SetPitch(2.0f);
    voice.Play();
    // At pitch 2 each output sample advances two clip samples: 2399 × 2 = 4798, which leaves one
    // output sample to go. The next one reaches 4800, and the voice stops in that same mix rather
    // than in the one after.
    mix.Mix(2399);
    EXPECT_TRUE(voice.IsPlaying());
    EXPECT_EQ(voice.TimeSamples(), 4798);
    mix.Mix(1);
    EXPECT_FALSE(voice.IsPlaying());
    mix.Mix(100);
    EXPECT_EQ(mix.EndOfSound(), 2400);
    for (int i = 0; i < 2400; ++i) ASSERT_EQ(RampIndex(mix.left[static_cast<std::size_t>(i)]), 2 * i);
}

TEST(AudioMixer, NegativePitchPlaysAtItsSize) {
    CapturedMix mix;
    AudioVoice voice(mix.mixer);
    voice.SetClip(ConstantClip(1000, 1.0f));
    // The getter keeps the sign while the speed uses the magnitude: 1000 samples at 0.5 last 2000.
    // A constant clip shows the duration only, not the direction of reading.
    voice.SetPitch(-0.5f);
    EXPECT_EQ(voice.Pitch(), -0.5f);
    voice.Play();
    mix.Mix(3000);
    EXPECT_EQ(mix.EndOfSound(), 2000);
}

TEST(AudioMixer, LoopingClipWrapsToItsStart) {
    CapturedMix mix;
    AudioVoice voice(mix.mixer);
    voice.SetClip(RampClip(1000));
    voice.SetLoop(true);
    voice.Play();
    // Two full passes and half of a third, so the position ends at 500.
    mix.Mix(2500);
    EXPECT_TRUE(voice.IsPlaying());
    EXPECT_EQ(voice.TimeSamples(), 500);
    for (int i = 0; i < 2500; ++i) ASSERT_EQ(RampIndex(mix.left[static_cast<std::size_t>(i)]), i % 1000) << i;
    // Turning the loop off lets the current pass run out.
    voice.SetLoop(false);
    // From position 500 this leaves exactly one sample of the pass, and mixing that one ends the
    // voice.
    mix.Mix(499);
    EXPECT_TRUE(voice.IsPlaying());
    mix.Mix(1);
    EXPECT_FALSE(voice.IsPlaying());
}

TEST(AudioMixer, PauseHoldsTheSamplePositionAndPlayRestarts) {
    CapturedMix mix;
    AudioVoice voice(mix.mixer);
    voice.SetClip(RampClip(3000));
    voice.Play();
    mix.Mix(700);
    voice.Pause();
    EXPECT_FALSE(voice.IsPlaying());
    EXPECT_TRUE(voice.IsPaused());
    EXPECT_EQ(voice.TimeSamples(), 700);
    // These 1000 samples pass on the clock but not in the clip, so clip sample 700 is heard at
    // output index 700 + 1000 = 1700 after the resume.
    mix.Mix(1000);
    EXPECT_EQ(voice.TimeSamples(), 700);
    EXPECT_EQ(mix.EndOfSound(), 700) << "a paused voice is silent";

    voice.UnPause();
    mix.Mix(10);
    EXPECT_EQ(RampIndex(mix.left[1700]), 700);
    EXPECT_EQ(voice.TimeSamples(), 710);

    voice.Pause();
    voice.Play();  // not a resume: from the start
    EXPECT_TRUE(voice.IsPlaying());
    EXPECT_EQ(voice.TimeSamples(), 0);
    mix.Mix(1);
    EXPECT_EQ(RampIndex(mix.left.back()), 0);
}

TEST(AudioMixer, AssigningAClipStopsAndRewinds) {
    CapturedMix mix;
    AudioVoice voice(mix.mixer);
    auto clip = RampClip(3000);
    voice.SetClip(clip);
    voice.Play();
    mix.Mix(300);
    // Assigning the clip that is already set must still stop and rewind; there is no shortcut for
    // an equal pointer.
    voice.SetClip(clip);
    EXPECT_FALSE(voice.IsPlaying());
    EXPECT_EQ(voice.TimeSamples(), 0);
    voice.Play();
    voice.Pause();
    voice.SetClip(clip);
    EXPECT_FALSE(voice.IsPaused()) << "nothing is held once the clip is replaced";
    voice.Stop();
    voice.Play();
    // Seeking works while the voice plays. Only 10 of the 3000 samples remain, so mixing 20 runs
    // past the end.
    voice.SetTimeSamples(2990);
    EXPECT_EQ(voice.TimeSamples(), 2990);
    mix.Mix(20);
    EXPECT_FALSE(voice.IsPlaying());
}

TEST(AudioMixer, PlayWithoutAClipDoesNothing) {
    AudioMixer mixer;
    AudioVoice voice(mixer);
    voice.Play();
    voice.PlayScheduled(1.0);
    // A scheduled voice counts as playing, so this also proves that the schedule call left nothing
    // waiting.
    EXPECT_FALSE(voice.IsPlaying());
}

TEST(AudioMixer, MuteSilencesButKeepsPlaying) {
    CapturedMix mix;
    AudioVoice voice(mix.mixer);
    voice.SetClip(ConstantClip(1000, 1.0f));
    voice.SetMute(true);
    voice.Play();
    mix.Mix(600);
    EXPECT_TRUE(voice.IsPlaying());
    EXPECT_EQ(voice.TimeSamples(), 600);
    EXPECT_EQ(mix.EndOfSound(), 0);
    // The position kept moving under mute, so only the last 400 samples are heard, from 600 to
    // 1000.
    voice.SetMute(false);
    mix.Mix(600);
    EXPECT_EQ(mix.FirstSound(), 600);
    EXPECT_EQ(mix.EndOfSound(), 1000);
    EXPECT_FALSE(voice.IsPlaying());
}

TEST(AudioMixer, OneShotsOverlapTheVoiceClip) {
    CapturedMix mix;
    AudioVoice voice(mix.mixer);
    // The levels are powers of two, so their sums are exact. The clip is longer than the 1200
    // samples mixed, so the looping voice's position doesn't wrap.
    auto own = ConstantClip(10000, 0.125f);
    voice.SetClip(own);
    voice.SetLoop(true);
    voice.Play();
    mix.Mix(100);
    auto shot = ConstantClip(300, 0.25f);
    // The first shot covers output samples 100 to 400 and the second, at double volume, 200 to
    // 500. The indices read below fall before, between, inside and after these ranges.
    voice.PlayOneShot(shot);
    mix.Mix(100);
    voice.PlayOneShot(shot, 2.0f);
    mix.Mix(1000);
    EXPECT_EQ(voice.Clip(), own) << "a one-shot leaves the voice's clip alone";
    EXPECT_FLOAT_EQ(mix.left[50], 0.125f);
    EXPECT_FLOAT_EQ(mix.left[150], 0.125f + 0.25f);
    EXPECT_FLOAT_EQ(mix.left[250], 0.125f + 0.25f + 0.5f);
    EXPECT_FLOAT_EQ(mix.left[450], 0.125f + 0.5f);
    EXPECT_FLOAT_EQ(mix.left[600], 0.125f);
    EXPECT_EQ(voice.TimeSamples(), 1200);
    EXPECT_EQ(voice.OneShotCount(), 0);
}

TEST(AudioMixer, OneShotsCountAsPlayingUntilTheyEnd) {
    CapturedMix mix;
    AudioVoice voice(mix.mixer);
    voice.PlayOneShot(ConstantClip(480, 1.0f));
    EXPECT_TRUE(voice.IsPlaying());
    mix.Mix(479);
    EXPECT_TRUE(voice.IsPlaying());
    mix.Mix(1);
    EXPECT_FALSE(voice.IsPlaying());

    voice.PlayOneShot(ConstantClip(480, 1.0f));
    voice.Pause();
    // More than twice the shot's length passes, so it would be over by now if the pause did not
    // hold it.
    mix.Mix(1000);
    EXPECT_EQ(voice.OneShotCount(), 1) << "a pause holds one-shots too";
    voice.Stop();
    EXPECT_EQ(voice.OneShotCount(), 0);
    EXPECT_EQ(mix.mixer.ActiveOneShots(), 0);
    EXPECT_FALSE(voice.IsPlaying());
}

TEST(AudioMixer, FullOneShotPoolDropsAndCounts) {
    AudioMixer mixer(AudioMixerSettings{2, 4});
    AudioVoice voice(mixer);
    auto shot = ConstantClip(100, 1.0f);
    // Nothing is mixed between the calls, so no shot can end and free its place. With room for
    // two, the third is dropped and counted instead of queued.
    for (int i = 0; i < 3; ++i) voice.PlayOneShot(shot);
    EXPECT_EQ(voice.OneShotCount(), 2);
    EXPECT_EQ(mixer.DroppedOneShots(), 1);
}

TEST(AudioMixer, ChainedScheduleIsGapless) {
    // A background player chains clips: while a clip has under a second left, the next
    // voice is scheduled at dspTime + (samples - timeSamples) / frequency.
    CapturedMix mix;
    AudioVoice first(mix.mixer), second(mix.mixer);
    first.SetClip(ConstantClip(30000, 1.0f));
    second.SetClip(ConstantClip(20000, 0.5f));
    // One frame before the start puts the first clip at sample 800 rather than 0.
    mix.output.Update(1.0 / 60.0);
    first.Play();
    bool chained = false;
    for (int frame = 0; frame < 90; ++frame) {
        mix.output.Update(1.0 / 60.0);
        const auto& clip = *first.Clip();
        // After the first pass this is (30000 − 800) / 48000 s while the clock stands at sample
        // 1600, so the second voice is scheduled at 1600 + 29200 = 30800, exactly where the first
        // ends.
        const double remaining = static_cast<double>(clip.Samples() - first.TimeSamples()) / clip.Frequency();
        if (!chained && remaining < 1.0) {
            second.PlayScheduled(mix.mixer.DspTime() + remaining);
            // Without this flag the second voice would be scheduled again on later frames, because
            // the condition stays true.
            chained = true;
        }
    }
    EXPECT_EQ(mix.FirstSound(), 800);
    for (std::size_t i = 800; i < 800 + 30000; ++i) ASSERT_EQ(mix.left[i], 1.0f) << i;
    for (std::size_t i = 30800; i < 30800 + 20000; ++i) ASSERT_EQ(mix.left[i], 0.5f) << i;
    EXPECT_EQ(mix.EndOfSound(), 50800);
}

TEST(AudioMixer, VoiceOutlivingItsMixerFallsSilent) {
    // Held by pointer so that the mixer can be destroyed while the voice still exists.
    auto mixer = std::make_unique<AudioMixer>();
    AudioVoice voice(*mixer);
    voice.SetClip(ConstantClip(100, 1.0f));
    voice.Play();
    mixer.reset();
    EXPECT_EQ(voice.Mixer(), nullptr);
    EXPECT_FALSE(voice.IsPlaying());
    // Calls on the orphaned voice must be harmless and must not make it report that it is playing.
    voice.Play();
    voice.PlayOneShot(ConstantClip(100, 1.0f));
    EXPECT_FALSE(voice.IsPlaying());
}
