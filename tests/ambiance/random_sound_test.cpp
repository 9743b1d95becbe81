// Random one-shots: their countdown, where they sound, and the pool of sources they play on.
#include "ambiance_fixture.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/scene/transform.hpp"

namespace rivlo::testing {
namespace {

using audio_test::ConstantClip;
using engine::AudioEventKind;

// A null clip still makes a list of one entry, so the sound is kept and the null is met when it is
// due to play, while a sound with an empty list is left out at once. Volume and pitch of 1 leave
// the clip as it is, so a source's volume shows the other levels alone.
RandomSound Chirp(std::shared_ptr<engine::AudioClip> clip) {
    RandomSound rs;
    rs.clips = {std::move(clip)};
    rs.volume = 1;
    rs.pitch = 1;
    return rs;
}

// A frame is 0.02 s, so 0.05 s of countdown goes 0.03, 0.01, -0.01 and fires on the third frame.
// It restarts from the full 0.05 s: carrying the overshoot along would bring a later play a frame
// forward and break the even step of three.
TEST_F(AmbianceTest, WithoutDelayAOneShotFiresEveryFiftyMillisecondsOfCountdown) {
    AddArea("Birds", AmbianceFalloff::Global, OneShotsOf(Chirp(ConstantClip(480, 0.5f))));
    Ticks(30);
    std::vector<int> frames;
    for (const FrameEvent& e : Events(AudioEventKind::PlayOneShot)) frames.push_back(e.frame);
    EXPECT_EQ(frames, (std::vector<int>{3, 6, 9, 12, 15, 18, 21, 24, 27, 30}));
}

TEST_F(AmbianceTest, TheCountdownStandsStillOutsideTheAreaAndRunsSlowerAtItsEdge) {
    AmbientArea& area = AddArea("Birds", AmbianceFalloff::Global, OneShotsOf(Chirp(ConstantClip(480, 0.5f))));
    // The countdown moves by the frame time multiplied by the level, so at level 0 it does not
    // move.
    area.volume = 0;
    Ticks(50);
    EXPECT_TRUE(Events(AudioEventKind::PlayOneShot).empty());
    area.volume = 0.5f;  // half speed: 0.01 s of countdown a frame, below zero on the sixth
    Ticks(50);
    // 50 frames hold eight full runs of six, with plays on frames 6 to 48 of this stretch; the
    // last two frames only begin a ninth.
    EXPECT_EQ(Events(AudioEventKind::PlayOneShot).size(), 8u);
}

TEST_F(AmbianceTest, PlaysAroundTheListenerLieBetweenTheMinimumDistanceAndTheRadius) {
    RandomSound rs = Chirp(ConstantClip(480, 0.5f));
    rs.playerRadius = 10;
    rs.minimumDistance = 4;
    rs.spacialization = 1;
    engine::SceneObject& ear = world.CreateObject("Ear");
    // Away from the origin, so that distances measured from the world's centre would fail the
    // bounds below.
    ear.transform().SetPosition({3, 1, -2});
    AmbianceMgr::Instance(world).listener = &ear.transform();
    AddArea("Everywhere", AmbianceFalloff::Global, OneShotsOf(rs));
    int plays = 0, pushedOut = 0, beyondHalf = 0;
    for (int i = 0; i < 600; ++i) {
        // Ticked one frame at a time because the position has to be read in the frame of the play:
        // sources are reused, and a later play may put the same object elsewhere.
        world.Tick(kFrame);
        for (const engine::AudioEvent& e : audio.lastFrame().events) {
            if (e.kind != AudioEventKind::PlayOneShot) continue;
            ++plays;
            engine::SceneObject* o = world.FindById(e.objectId);
            ASSERT_NE(o, nullptr);
            auto* src = o->GetComponent<engine::AudioSource>();
            EXPECT_TRUE(src->spatialize());
            EXPECT_EQ(src->spatialBlend(), 1);
            const float d = engine::Distance(o->transform().position(), ear.transform().position());
            EXPECT_GE(d, 4 - 1e-4f);
            EXPECT_LE(d, 10 + 1e-4f);
            // A point drawn closer than 4 m is moved out to 4 m, so such plays gather in a thin
            // shell there. About 6.4 % of 200, or 13, are expected.
            pushedOut += d < 4 + 1e-4f ? 1 : 0;
            beyondHalf += d > 7.94f ? 1 : 0;
        }
    }
    EXPECT_EQ(plays, 200);
    // A uniform ball of radius 10: 6.4 % of it lies within 4 m, half of it beyond 7.94 m.
    EXPECT_GT(pushedOut, 4);
    // Half of 200 plays is 100, with a standard deviation of about 7, so 25 leaves room for
    // chance. Points crowded towards the centre would fall short.
    EXPECT_NEAR(beyondHalf, 100, 25);
}

TEST_F(AmbianceTest, FinishedOneShotSourcesAreReusedNeverDestroyed) {
    // A 0.1 s chirp every 0.06 s: at most two sound at once.
    AddArea("Birds", AmbianceFalloff::Global, OneShotsOf(Chirp(ConstantClip(4800, 0.25f))));
    int peak = 0;
    for (int i = 0; i < 200; ++i) {
        Ticks(1);
        int sounding = 0;
        for (engine::SceneObject* r : world.roots())
            if (r->name() == "Ambient Sound" && r->GetComponent<engine::AudioSource>()->isPlaying()) ++sounding;
        // The clip lasts five frames and starts come three apart: the play of frame 3 still sounds
        // at frame 6 and has ended by frame 9, when its source is free again.
        peak = std::max(peak, sounding);
    }
    // 200 / 3 rounded down, the last play falling on frame 198.
    EXPECT_EQ(Events(AudioEventKind::PlayOneShot).size(), 66u);
    EXPECT_EQ(peak, 2);
    EXPECT_EQ(CountObjects("Ambient Sound"), peak);
    EXPECT_TRUE(world.Find("Ambient Sound")->hiddenFromHierarchy());
    EXPECT_TRUE(world.Find("Ambient Sound")->persistent());
}

TEST_F(AmbianceTest, OneShotLevelsFollowTheAmbienceLevelAndBadEntriesAreReported) {
    RandomSound none;  // no clips: left out
    RandomSound holey = Chirp(nullptr);
    holey.volume = 0.8f;
    auto ambient = OneShotsOf(none);
    ambient->name = "Pond";
    ambient->randomSounds.push_back(holey);
    ambient->randomSounds.push_back(Chirp(ConstantClip(480, 0.5f)));
    // This level scales loudness but not the countdown: three plays still fit into nine frames.
    AmbianceMgr::SetAmbientLevel(world, 0.5f);
    AmbientArea& area = AddArea("Pond", AmbianceFalloff::Global, ambient);
    EXPECT_EQ(world.log().Count(engine::LogLevel::Warning, "Ambient with no clips in Random Sound list"), 1u);
    ASSERT_EQ(area.ambientState->soundStates.size(), 2u);
    Ticks(9);
    EXPECT_EQ(world.log().Count(engine::LogLevel::Warning, "Null Clip found in Ambient Pond"), 3u);
    const std::vector<FrameEvent> plays = Events(AudioEventKind::PlayOneShot);
    ASSERT_EQ(plays.size(), 3u) << "the empty entry plays nothing, its countdown restarts";
    // Clip volume 1 times the ambience level 0.5; the entry at 0.8 would have given 0.4.
    EXPECT_FLOAT_EQ(world.FindById(plays.back().event.objectId)->GetComponent<engine::AudioSource>()->volume(), 0.5f);
}

}  // namespace
}  // namespace rivlo::testing
