// Steady-state mixing allocates nothing: every allocation in this program is counted.
#include <gtest/gtest.h>

#include "support/allocation_counter.hpp"

#include <cstdlib>
#include <new>
#include <vector>

#include "audio_test_support.hpp"
#include "engine/audio/audio_voice.hpp"

using namespace engine;
using namespace audio_test;

// Puts 64 voices with mixed settings through a fixed pattern of calls and mixing, then checks that
// 600 frames allocate nothing. All clips, voices and groups are made beforehand, so the counted
// part holds only playback calls and mixing. The frame number drives the whole pattern, so each
// run makes the same calls.
TEST(AudioMixer, SteadyStateFramesAllocateNothing) {
    AudioMixer mixer;
    NullAudioOutput output(mixer);
    AudioMixerGroup& sfx = mixer.CreateGroup("Sfx");
    auto loopClip = ConstantClip(4410, 0.1f, 44100);
    auto shotClip = ConstantClip(900, 0.2f);
    std::vector<std::unique_ptr<AudioVoice>> voices;
    for (int i = 0; i < 64; ++i) {
        auto v = std::make_unique<AudioVoice>(mixer);
        v->SetClip(loopClip);
        v->SetLoop(i % 2 == 0);
        v->SetPitch(0.5f + 0.05f * static_cast<float>(i));
        v->SetSpatialBlend(static_cast<float>(i % 3) * 0.5f);
        v->SetPosition({static_cast<float>(i), 0, 3});
        v->SetOutputGroup(i % 4 == 0 ? &sfx : nullptr);
        voices.push_back(std::move(v));
    }
    auto frame = [&](int n) {
        // One voice is touched per frame, in turn. The calls below have different periods, so they
        // meet in changing combinations.
        AudioVoice& v = *voices[static_cast<std::size_t>(n % 64)];
        if (n % 7 == 0) v.PlayOneShot(shotClip, 0.5f);
        if (n % 11 == 0) v.Pause();
        if (n % 13 == 0) v.UnPause();
        if (n % 5 == 0) v.Play();
        // The start lies six frames ahead, so scheduled voices are still waiting while other
        // frames are mixed.
        if (n % 17 == 0) v.PlayScheduled(mixer.DspTime() + 0.1);
        if (n % 19 == 0) v.SetClip(loopClip);
        mixer.SetListener({{static_cast<float>(n % 10), 0, 0}, Vector3::Right()});
        output.Update(1.0 / 60.0);
    };
    for (int n = 0; n < 120; ++n) frame(n);  // warm up

    const long before = HeapAllocations();
    for (int n = 120; n < 720; ++n) frame(n);
    // The difference is taken before the checks, so nothing they allocate is counted.
    const long during = HeapAllocations() - before;
    EXPECT_EQ(during, 0);
    EXPECT_GT(mixer.SamplesMixed(), 0);
}
