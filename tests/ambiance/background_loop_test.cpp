// Background loops: one clip loops; several play one after another, each scheduled on the
// DSP clock to start on the sample where the previous one ends, at the square of the level.
#include "ambiance_fixture.hpp"

#include <algorithm>

#include "engine/audio/audio_listener.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/transform.hpp"

namespace rivlo::testing {
namespace {

using audio_test::ConstantClip;
using engine::AudioEventKind;

TEST_F(AmbianceTest, SeveralClipsChainWithoutAGapAndNeverRepeatAtOnce) {
    // Three 2 s clips at 48 kHz, told apart by their constant sample values.
    std::vector<std::shared_ptr<engine::AudioClip>> clips{ConstantClip(96000, 0.125f, 48000, "a"),
                                                          ConstantClip(96000, 0.25f, 48000, "b"),
                                                          ConstantClip(96000, 0.375f, 48000, "c")};
    AmbientArea& area = AddArea("Everywhere", AmbianceFalloff::Global, BackgroundOf(clips));
    Ticks(1000);  // 20 s: ten clips

    std::vector<FrameEvent> starts = Events(AudioEventKind::Play);
    ASSERT_EQ(starts.size(), 1u) << "the first clip starts when the level first rises";
    const std::vector<FrameEvent> chained = Events(AudioEventKind::PlayScheduled);
    starts.insert(starts.end(), chained.begin(), chained.end());
    ASSERT_GE(starts.size(), 10u);
    std::vector<std::string> order;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        order.push_back(starts[i].event.clip->Name());
        if (i == 0) continue;
        EXPECT_EQ(starts[i].event.startSample - starts[i - 1].event.startSample, 96000) << "start " << i;
        EXPECT_NE(order[i], order[i - 1]) << "start " << i;
    }
    std::vector<std::string> firstPass(order.begin(), order.begin() + 3);
    std::sort(firstPass.begin(), firstPass.end());
    EXPECT_EQ(firstPass, (std::vector<std::string>{"a", "b", "c"})) << "the first pass plays every clip";
    EXPECT_EQ(BackgroundSources(), 2) << "two sources take turns: no third is ever made";

    // What was heard: from the first start on, every sample is one of the clips at level 1.
    const auto first = static_cast<std::size_t>(starts[0].event.startSample);
    const auto last = std::min(static_cast<std::size_t>(starts.back().event.startSample), left.size());
    for (std::size_t i = first; i < last; ++i) {
        const float v = left[i];
        ASSERT_TRUE(v == 0.125f || v == 0.25f || v == 0.375f) << "sample " << i << " is " << v;
    }
    EXPECT_EQ(area.clipPlayer->oldVolume, 1);
}

TEST_F(AmbianceTest, OneClipLoopsAtTheSquareOfTheLevelAndPausesInSilence) {
    auto clip = ConstantClip(4800, 0.5f, 48000, "hum");
    AmbientArea& area = AddArea("Hum", AmbianceFalloff::Global, BackgroundOf({clip}));
    area.volume = 0.5f;
    Ticks(50);  // 1 s: ten times round the 0.1 s clip
    ASSERT_NE(area.clipPlayer->src, nullptr);
    EXPECT_TRUE(area.clipPlayer->src->loop());
    EXPECT_TRUE(area.clipPlayer->src->isPlaying());
    EXPECT_FLOAT_EQ(area.clipPlayer->src->volume(), 0.25f);
    EXPECT_FLOAT_EQ(left.back(), 0.5f * 0.25f);
    EXPECT_TRUE(Events(AudioEventKind::PlayScheduled).empty());

    area.volume = 0;
    Ticks(2);
    EXPECT_TRUE(area.clipPlayer->src->isPaused());
    EXPECT_EQ(left.back(), 0);
    area.volume = 1;
    Ticks(2);
    EXPECT_TRUE(area.clipPlayer->src->isPlaying());
    EXPECT_FLOAT_EQ(left.back(), 0.5f);
    EXPECT_EQ(Events(AudioEventKind::Play).size(), 1u) << "the held loop resumes, it does not start again";
    EXPECT_EQ(Events(AudioEventKind::UnPause).size(), 1u);
}

TEST_F(AmbianceTest, APausedBackgroundSourceIsNeverRecycled) {
    // Two areas with two clips each: the first falls silent and is paused mid-clip while the
    // second keeps chaining through the shared pool.
    std::vector<std::shared_ptr<engine::AudioClip>> pair{ConstantClip(96000, 0.125f, 48000, "a"),
                                                         ConstantClip(96000, 0.25f, 48000, "b")};
    engine::SceneObject& ear = world.CreateObject("Ear");
    ear.AddComponent<engine::AudioListener>();
    AmbianceMgr::Instance(world).listener = &ear.transform();
    AmbientArea& pond = AddArea("Pond", AmbianceFalloff::Range, BackgroundOf(pair), {}, {100, 100, 100});
    AddArea("Wind", AmbianceFalloff::Global, BackgroundOf(pair));
    Ticks(10);
    engine::AudioSource* held = pond.clipPlayer->src;
    ASSERT_TRUE(held && held->isPlaying());

    ear.transform().SetPosition({0, 0, 1000});  // out of the pond
    Ticks(1);
    ASSERT_TRUE(held->isPaused());
    const int position = held->timeSamples();
    Ticks(300);  // the wind chains three times meanwhile
    EXPECT_GE(Events(AudioEventKind::PlayScheduled).size(), 3u);
    EXPECT_EQ(pond.clipPlayer->src, held);
    EXPECT_TRUE(held->isPaused());
    EXPECT_EQ(held->timeSamples(), position) << "nobody else took it over";
    const auto& pool = AmbianceMgr::shared(world).audioSourcePool;
    EXPECT_EQ(std::count(pool.begin(), pool.end(), held), 0);

    ear.transform().SetPosition({});
    Ticks(1);
    EXPECT_TRUE(held->isPlaying());
    EXPECT_GT(held->timeSamples(), position);
}

TEST_F(AmbianceTest, ChosenClipsReportAMissingListAndNullEntries) {
    AmbientArea& area = AddArea("Empty", AmbianceFalloff::Global);
    ClipPlayer player(world, {}, nullptr, PlayOrder::Random);
    EXPECT_EQ(player.GetNextClip(), nullptr);
    EXPECT_EQ(world.log().entries().back().text, "Clip List is empty");
    EXPECT_EQ(world.log().entries().back().level, engine::LogLevel::Error);
    player.UpdatePlayer(1);  // nothing to play, nothing happens
    EXPECT_EQ(player.src, nullptr);
    EXPECT_EQ(area.clipPlayer, nullptr) << "an area without an ambient plays nothing";
    Ticks(1);
    EXPECT_EQ(area.audioChance, 1) << "but still measures";
}

}  // namespace
}  // namespace rivlo::testing
