// Levels: volume, mixer groups, stereo routing, distance and pan, resampling.
#include <gtest/gtest.h>

#include <cmath>

#include "audio_test_support.hpp"
#include "engine/audio/audio_panning.hpp"
#include "engine/audio/audio_voice.hpp"

using namespace engine;
using namespace audio_test;

// Checks the level of mixed samples against products worked out by hand, from voice volume and
// group tree to distance, pan and resampling. Most tests play constant clips, whose output value
// is the gain itself, while ramp clips show which clip sample is being heard. CapturedMix appends
// each Mix call to the same buffers, so index 150 is in the second block of 100. Settings changed
// between two Mix calls are therefore read from the later block.
TEST(AudioMixerGroup, VolumeScalesItsSourcesThroughTheTree) {
    CapturedMix mix;
    AudioMixerGroup& ambience = mix.mixer.CreateGroup("Ambience");
    AudioMixerGroup& wind = mix.mixer.CreateGroup("Wind", &ambience);
    EXPECT_EQ(wind.Parent(), &ambience);
    EXPECT_EQ(ambience.Parent(), &mix.mixer.Master());
    EXPECT_EQ(mix.mixer.FindGroup("Wind"), &wind);
    EXPECT_EQ(mix.mixer.FindGroup("Rain"), nullptr);

    AudioVoice inWind(mix.mixer), direct(mix.mixer);
    ASSERT_TRUE(inWind.SetOutputGroup(&wind));
    inWind.SetClip(ConstantClip(1000, 1.0f));
    direct.SetClip(ConstantClip(1000, 0.125f));
    direct.SetVolume(0.5f);
    inWind.Play();
    direct.Play();

    ambience.SetVolume(0.5f);
    wind.SetVolume(0.5f);
    mix.Mix(100);
    // The Wind voice passes two groups at 0.5 each, 1 × 0.5 × 0.5 = 0.25. The direct voice gives
    // 0.125 × 0.5 = 0.0625.
    EXPECT_FLOAT_EQ(mix.left[50], 0.25f + 0.0625f);
    mix.mixer.Master().SetVolume(2.0f);
    mix.Mix(100);
    EXPECT_FLOAT_EQ(mix.left[150], 0.5f + 0.125f);
    ambience.SetMute(true);
    mix.Mix(100);
    // Muting Ambience also silences Wind below it. What remains is the direct voice, 0.0625
    // doubled by the master.
    EXPECT_FLOAT_EQ(mix.left[250], 0.125f);
    EXPECT_TRUE(inWind.IsPlaying());
}

TEST(AudioMixerGroup, ForeignGroupIsRefused) {
    AudioMixer a, b;
    AudioVoice voice(a);
    EXPECT_FALSE(voice.SetOutputGroup(&b.CreateGroup("Music")));
    EXPECT_EQ(voice.OutputGroup(), nullptr);
    AudioMixerGroup& foreignParent = b.Master();
    // A parent from another mixer is replaced by this mixer's master, whereas a voice refuses a
    // foreign group and keeps its old routing.
    EXPECT_EQ(a.CreateGroup("Sfx", &foreignParent).Parent(), &a.Master());
}

TEST(AudioVoice, SettingsAreClampedToTheirRanges) {
    AudioMixer mixer;
    AudioVoice voice(mixer);
    voice.SetVolume(1.5f);
    EXPECT_EQ(voice.Volume(), 1.0f);
    voice.SetVolume(-1.0f);
    EXPECT_EQ(voice.Volume(), 0.0f);
    voice.SetSpatialBlend(2.0f);
    EXPECT_EQ(voice.SpatialBlend(), 1.0f);
    // NaN compares false with everything, so it can slip through an ordinary clamp; here it has to
    // become 0.
    voice.SetPitch(std::nanf(""));
    EXPECT_EQ(voice.Pitch(), 0.0f);
    voice.SetSpatialize(true);
    voice.SetBypassReverbEffects(true);
    EXPECT_TRUE(voice.Spatialize());
    EXPECT_TRUE(voice.BypassReverbEffects());
}

TEST(AudioMixer, StereoClipKeepsItsChannelsWhenFlat) {
    CapturedMix mix;
    auto clip = AudioClip::Create("stereo", 4, 2, 48000);
    const float data[] = {0.1f, -0.2f, 0.3f, -0.4f, 0.5f, -0.6f, 0.7f, -0.8f};
    clip->SetData(data);
    AudioVoice voice(mix.mixer);
    voice.SetClip(clip);
    voice.Play();
    // The clip has the mix rate and normal pitch, so output frame i is exactly clip frame i.
    mix.Mix(4);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(mix.left[i], data[2 * i]);
        EXPECT_FLOAT_EQ(mix.right[i], data[2 * i + 1]);
    }
}

TEST(AudioPanning, DistanceAttenuationAndPanFollowTheListener) {
    // Closer than the minimum distance the gain stays at 1. Beyond it the gain is minimum over
    // distance, 1/4 at 4 m, and the distance stops counting at the maximum, which gives 2/100 for
    // the last case.
    EXPECT_FLOAT_EQ(DistanceAttenuation(0.5f, 1.0f, 500.0f), 1.0f);
    EXPECT_FLOAT_EQ(DistanceAttenuation(4.0f, 1.0f, 500.0f), 0.25f);
    EXPECT_FLOAT_EQ(DistanceAttenuation(1000.0f, 2.0f, 100.0f), 0.02f);

    AudioListenerPose listener{{10, 0, 0}, Vector3::Right()};
    AudioSpatialSettings spatial;
    spatial.spatialBlend = 1.0f;
    spatial.position = {14, 0, 0};  // 4 m to the right
    AudioVoiceGains right = ComputeVoiceGains(1.0f, spatial, listener);
    EXPECT_FLOAT_EQ(right.spatialRight, 0.25f);
    EXPECT_FLOAT_EQ(right.spatialLeft, 0.0f);
    EXPECT_FLOAT_EQ(right.flatLeft, 0.0f);

    spatial.position = {10, 0, 2};  // 2 m straight ahead
    spatial.spatialBlend = 0.5f;
    // Half of 0.8 goes to the flat part, 0.4. The other half is spatial and is halved again by the
    // 2 m distance, giving 0.2 on each side for a sound straight ahead.
    AudioVoiceGains ahead = ComputeVoiceGains(0.8f, spatial, listener);
    EXPECT_FLOAT_EQ(ahead.spatialLeft, 0.2f);
    EXPECT_FLOAT_EQ(ahead.spatialRight, 0.2f);
    EXPECT_FLOAT_EQ(ahead.flatLeft, 0.4f);
    EXPECT_TRUE(ComputeVoiceGains(0.0f, spatial, listener).Silent());
}

TEST(AudioMixer, SpatialVoiceIsPannedInTheMix) {
    CapturedMix mix;
    // A listener turned 180 degrees about up hears a sound on the world's right at its left.
    mix.mixer.SetListener(AudioListenerPose::FromTransform({0, 0, 0}, Quaternion::AngleAxis(180, Vector3::Up())));
    AudioVoice voice(mix.mixer);
    voice.SetClip(ConstantClip(100, 1.0f));
    voice.SetSpatialBlend(1.0f);
    voice.SetPosition({2, 0, 0});
    voice.SetDistanceRange(1.0f, 50.0f);
    voice.Play();
    mix.Mix(10);
    // At 2 m with a minimum distance of 1 m the gain is 0.5, all of it on the left. The right side
    // is only near 0 because the rotation is subject to rounding.
    EXPECT_FLOAT_EQ(mix.left[5], 0.5f);
    EXPECT_NEAR(mix.right[5], 0.0f, 1e-6);
}

TEST(AudioMixer, OnlyTheLoudestVoicesAreMixedAndTheOthersKeepTheirPlace) {
    AudioMixerSettings settings;
    settings.maxMixedVoices = 2;
    CapturedMix mix(settings);
    AudioVoice loud(mix.mixer), middle(mix.mixer), quiet(mix.mixer);
    loud.SetClip(ConstantClip(1000, 1.0f));
    loud.SetVolume(0.5f);
    middle.SetClip(ConstantClip(1000, 1.0f));
    middle.SetVolume(0.25f);
    quiet.SetClip(RampClip(1000));
    quiet.SetVolume(0.125f);
    for (AudioVoice* v : {&loud, &middle, &quiet}) v->Play();
    mix.Mix(100);
    // Just the loud and middle voices count, 0.5 + 0.25.
    EXPECT_FLOAT_EQ(mix.left[50], 0.75f) << "the quietest of three is left out";
    EXPECT_TRUE(quiet.IsPlaying());
    loud.SetMute(true);
    mix.Mix(100);
    // Muting the loud voice frees a place for the quiet one. Taking off the middle voice's 0.25
    // and undoing the volume of 0.125 leaves the ramp value, and index 150 shows that the voice
    // also advanced through the 100 samples in which it was left out.
    EXPECT_EQ(RampIndex((mix.left[150] - 0.25f) / 0.125f), 150) << "it played on while unheard";
}

TEST(AudioMixer, ClipAt44100HzIsResampledToTheMixRate) {
    CapturedMix mix;
    AudioVoice voice(mix.mixer);
    auto clip = AudioClip::Create("ramp44k", 44100, 1, 44100);
    std::vector<float> data(44100);
    // The clip's value at position p is p / 44100. Output sample k reads position k × 44100 /
    // 48000, so its expected value is simply k / 48000.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<float>(i) / 44100.0f;
    clip->SetData(data);
    voice.SetClip(clip);
    voice.Play();
    mix.Mix(480);
    // 480 output samples use up 480 × 44100 / 48000 = 441 clip samples.
    EXPECT_EQ(voice.TimeSamples(), 441);
    // This brings the total to 47999, one sample short of a second, so the next single sample has
    // to end the clip.
    mix.Mix(47519);
    EXPECT_TRUE(voice.IsPlaying());
    mix.Mix(1);
    EXPECT_FALSE(voice.IsPlaying()) << "one second of clip lasts one second of mix";
    // Linear interpolation reproduces a ramp: output sample k sits at k × 44100 / 48000.
    for (std::size_t k = 0; k < 47999; k += 7)
        ASSERT_NEAR(mix.left[k], static_cast<double>(k) / 48000.0, 2e-6) << k;
}

TEST(AudioMixer, PlaybackStepIsExactForCommonRates) {
    EXPECT_EQ(PlaybackStep(1.0f, 48000), AudioPlayback::kOne);
    EXPECT_EQ(PlaybackStep(2.0f, 48000), 2 * AudioPlayback::kOne);
    // A clip at half the mix rate moves on by half a clip sample per output sample.
    EXPECT_EQ(PlaybackStep(1.0f, 24000), AudioPlayback::kOne / 2);
    // A pitch above the limit gives the same step as the limit itself.
    EXPECT_EQ(PlaybackStep(100.0f, 48000), PlaybackStep(AudioVoice::kMaxPitch, 48000));
    EXPECT_EQ(PlaybackStep(0.0f, 48000), 0u);
}
