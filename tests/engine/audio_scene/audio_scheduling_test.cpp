// Scheduled starts on the DSP clock through the world's ticks, and one-shots that overlap.
#include "audio_scene_fixture.hpp"

#include "engine/audio/audio_settings.hpp"

namespace engine::testing {
namespace {

using audio_test::ConstantClip;
using audio_test::RampClip;
using audio_test::RampIndex;

// Compares mixed output sample by sample with the DSP clock, which moves 960 samples (0.02 s) per
// tick. Ramp clips let a test read back which clip sample landed at which output index, and
// constant clips make a sum of overlapping sounds readable as a level. Each test starts sounds
// between ticks, runs enough ticks to mix past the point of interest, then looks at the recorded
// left channel and the source's own state.
TEST_F(AudioScene, PlayScheduledStartsAtTheSampleOfItsDspTime) {
    SceneObject& o = world.CreateObject("Background");
    auto& s = AddSource(o, RampClip(48000));
    Ticks(2);
    EXPECT_DOUBLE_EQ(AudioSettings::dspTime(world), 0.04);
    EXPECT_EQ(AudioSettings::dspSamples(world), 2 * kFrameSamples);

    const double at = 0.1234;  // sample 5923.2 -> 5923
    // The clock stands at 1920, so the start is 4003 samples ahead. It falls 163 samples into the
    // block [5760, 6720), so a start rounded to a block edge would fail below.
    s.PlayScheduled(at);
    EXPECT_TRUE(s.isPlaying()) << "a scheduled source counts as playing before it starts";
    EXPECT_EQ(s.timeSamples(), 0);
    Ticks(8);
    ASSERT_EQ(FirstSound(), 5923);
    EXPECT_EQ(RampIndex(left[5923]), 0);
    EXPECT_EQ(RampIndex(left[5924]), 1);
    // Ten ticks have mixed 9600 samples in all, and the source has played only the 3677 that
    // follow its start.
    EXPECT_EQ(s.timeSamples(), 10 * kFrameSamples - 5923);
    EXPECT_EQ(audio.totals().scheduledPlays, 1);
}

TEST_F(AudioScene, ChainingOnTheDspClockIsGapless) {
    // The ambient background player's chaining: remaining = (samples - position) / rate,
    // scheduled at dspTime + remaining, on a second source.
    SceneObject& o = world.CreateObject("Sound");
    auto& first = AddSource(o, RampClip(3000));
    auto& second = AddSource(o, ConstantClip(3000, 0.75f));
    world.Tick(kFrame);
    first.Play();
    world.Tick(kFrame);
    const auto& clip = *first.clip();
    // One tick of the first clip has played, so (3000 - 960) / 48000 = 0.0425 s remain. Added to a
    // clock of 0.04 s this gives 0.0825 s, which is sample 3960.
    const double remaining = static_cast<double>(clip.Samples() - first.timeSamples()) / clip.Frequency();
    second.PlayScheduled(AudioSettings::dspTime(world) + remaining);
    // Mixes up to sample 5760, past the seam at 3960 but short of 6960, where the second clip
    // would end, so it still counts as playing.
    Ticks(4);
    const std::size_t seam = kFrameSamples + 3000;
    EXPECT_EQ(RampIndex(left[seam - 1]), 2999) << "the first clip's last sample";
    EXPECT_FLOAT_EQ(left[seam], 0.75f) << "the second clip's first sample follows at once";
    // The sample just before the first clip began is silent, which pins its start to 960 and so
    // the seam to 3960.
    EXPECT_FLOAT_EQ(left[seam - 3000 - 1], 0.0f);
    EXPECT_FALSE(first.isPlaying());
    EXPECT_TRUE(second.isPlaying());
}

TEST_F(AudioScene, OneShotsOverlapEachOtherAndTheSourcesOwnClip) {
    SceneObject& o = world.CreateObject("Crash");
    auto& s = AddSource(o, ConstantClip(48000, 0.125f));
    // Two frames long: the first hit covers [960, 2880) and the second [1920, 3840). The samples
    // probed below each fall in a stretch with a different mix.
    auto hit = ConstantClip(1920, 0.25f, 48000, "hit");
    s.SetLoop(true);
    s.Play();
    world.Tick(kFrame);                       // samples [0, 960): the loop alone
    s.PlayOneShot(hit);
    world.Tick(kFrame);                       // [960, 1920): loop + one-shot
    s.PlayOneShot(hit, 0.5f);
    Ticks(3);                                 // [1920, 2880): all three; then the first ends
    EXPECT_FLOAT_EQ(left[500], 0.125f);
    EXPECT_FLOAT_EQ(left[1500], 0.125f + 0.25f);
    EXPECT_FLOAT_EQ(left[2500], 0.125f + 0.25f + 0.125f);
    EXPECT_FLOAT_EQ(left[3500], 0.125f + 0.125f);
    EXPECT_FLOAT_EQ(left[4500], 0.125f);
    EXPECT_EQ(s.clip()->Name(), "constant") << "a one-shot leaves the source's clip alone";
    // The source's own position advances through all five ticks, unmoved by the one-shots.
    EXPECT_EQ(s.timeSamples(), 5 * kFrameSamples);
    EXPECT_EQ(audio.totals().oneShots, 2);
    EXPECT_EQ(audio.totals().plays, 1);

    // A source with no clip of its own counts as playing while its one-shot sounds.
    SceneObject& pooled = world.CreateObject("Ambient Sound");
    auto& p = AddSource(pooled, nullptr);
    p.PlayOneShot(hit);
    EXPECT_TRUE(p.isPlaying());
    world.Tick(kFrame);
    // Holds a single event although this source has already had two one-shots, so the list covers
    // the last frame and not the whole run.
    ASSERT_EQ(audio.lastFrame().events.size(), 1u);
    EXPECT_EQ(audio.lastFrame().events[0].kind, AudioEventKind::PlayOneShot);
    EXPECT_EQ(audio.lastFrame().events[0].clip, hit);
    // The second tick uses up the 1920 samples of the hit, and with no clip of its own the source
    // then stops playing.
    Ticks(1);
    EXPECT_FALSE(p.isPlaying());
}

}  // namespace
}  // namespace engine::testing
