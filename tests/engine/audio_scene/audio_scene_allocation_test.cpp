// A scene full of sounding sources runs its frames without allocating once warmed up: every
// allocation in this program is counted.

#include "support/allocation_counter.hpp"
#include "audio_scene_fixture.hpp"

#include "engine/audio/audio_settings.hpp"

namespace engine::testing {
namespace {

// Runs 32 sources through a changing mix of calls and counts heap allocations after a warm-up. The
// same frame routine serves both phases, so buffers that grow on first use have grown before
// counting starts.
TEST_F(AudioScene, SteadyStateFramesWithSoundingSourcesAllocateNothing) {
    // The fixture's sink appends every block to vectors, whose growth would be counted.
    audio.SetHeadlessSink({});
    SceneObject& ears = world.CreateObject("Camera");
    ears.AddComponent<AudioListener>();
    auto loop = audio_test::ConstantClip(2400, 0.05f);
    auto shot = audio_test::ConstantClip(700, 0.1f);
    auto group = std::make_shared<AudioMixerGroupAsset>();
    group->name = "Sfx";
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 32; ++i) {
        SceneObject& o = world.CreateObject("Source");
        auto& s = AddSource(o, loop);
        s.SetLoop(i % 2 == 0);
        s.SetSpatialBlend(i % 3 == 0 ? 1.0f : 0.0f);
        if (i % 4 == 0) s.SetOutputAudioMixerGroup(group);
        s.Play();
        sources.push_back(&s);
    }
    // The differing intervals make the calls meet in many combinations on different sources,
    // including pausing and restarting within one frame.
    auto frame = [&](int n) {
        AudioSource& s = *sources[static_cast<std::size_t>(n % 32)];
        s.transform().SetPosition({static_cast<float>(n % 10), 0, 2});
        if (n % 3 == 0) s.PlayOneShot(shot, 0.5f);
        if (n % 7 == 0) s.Pause();
        if (n % 11 == 0) s.UnPause();
        if (n % 5 == 0) s.Play();
        if (n % 13 == 0) s.PlayScheduled(AudioSettings::dspTime(world) + 0.05);
        s.SetPitch(0.5f + 0.01f * static_cast<float>(n % 100));
        world.Tick(1.0f / 60);
    };
    // 120 frames visit every source at least three times and cover the full 100-step pitch cycle.
    for (int n = 0; n < 120; ++n) frame(n);  // warm up

    const long before = HeapAllocations();
    for (int n = 120; n < 720; ++n) frame(n);
    EXPECT_EQ(HeapAllocations() - before, 0);
    // Guards against passing in silence: 720 frames request 240 one-shots.
    EXPECT_GT(audio.totals().oneShots, 200);
}

}  // namespace
}  // namespace engine::testing
