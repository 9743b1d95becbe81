// The music players and the crash sound, heard through the headless mixer.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/ui/image.hpp"
#include "game/kazasesi.hpp"
#include "game/oto_soundtrack_sc.hpp"
#include "game/soundtrack_manager.hpp"
#include "support/test_world.hpp"

namespace rivlo {
namespace {

using engine::testing::IsolatedWorldSettings;

// A clip of `seconds` at 48 kHz, named so tests can tell clips apart.
std::shared_ptr<engine::AudioClip> Tone(const std::string& name, double seconds) {
    // The length is given in samples, so 0.1 s becomes 4800 mono samples.
    auto clip = engine::AudioClip::Create(name, static_cast<int>(seconds * 48000), 1, 48000);
    std::vector<float> data(static_cast<std::size_t>(clip->Samples()), 0.25f);
    clip->SetData(data, 0);
    return clip;
}

// Sixty frames make one second of game time, which the clip lengths in these tests are measured
// against.
void Frames(engine::World& w, int n) {
    for (int i = 0; i < n; ++i) w.Tick(1.0f / 60);
}

// Gives "-" when the source is paused, stopped or has no clip, so a test can compare one string
// instead of checking state and clip apart.
std::string Playing(engine::AudioSource& s) { return s.isPlaying() && s.clip() ? s.clip()->Name() : "-"; }

TEST(OtoSoundtrack, OneClipPlaysAgainAndAgain) {
    engine::World world(IsolatedWorldSettings());
    auto& player = world.CreateObject("Music").AddComponent<OtoSoundtrackSC>();
    player.audioClips = {Tone("only", 0.1)};
    Frames(world, 60);  // one second: ten passes of a 0.1 s clip
    const auto plays = world.system<engine::AudioSystem>().totals().plays;
    // A 0.1 s clip spans six frames, so ten plays is the ceiling for one second. The lower bound
    // leaves room for frames lost between the end of a clip and the next start.
    EXPECT_GE(plays, 8);
    EXPECT_LE(plays, 10);
    EXPECT_EQ(player.currentClipIndex, 0);
}

TEST(OtoSoundtrack, EveryClipOnceBeforeTheListIsShuffledAgain) {
    engine::World world(IsolatedWorldSettings());
    auto& player = world.CreateObject("Music").AddComponent<OtoSoundtrackSC>();
    // The null entry has to be passed over with a warning and must not use up a turn in the rounds
    // checked below.
    player.audioClips = {Tone("a", 0.05), Tone("b", 0.05), Tone("c", 0.05), nullptr};
    std::vector<std::string> heard;
    engine::AudioSource* source = nullptr;
    for (int f = 0; f < 120; ++f) {
        Frames(world, 1);
        // Read after the tick, because the player's source need not exist before its first frame
        // has run.
        source = player.audioSource;
        std::string now = Playing(*source);
        // A 0.05 s clip is seen on several frames in a row, so a name is added when it differs
        // from the last one heard. Silent frames between clips are ignored.
        if (now != "-" && (heard.empty() || heard.back() != now)) heard.push_back(now);
    }
    ASSERT_GE(heard.size(), 6u);
    // Six entries make two rounds, starting at 0 and 3. The order within a round is random, so
    // each group is sorted before it is compared with the full set.
    for (std::size_t round = 0; round + 3 <= 6; round += 3) {
        std::vector<std::string> r(heard.begin() + static_cast<long>(round), heard.begin() + static_cast<long>(round) + 3);
        std::sort(r.begin(), r.end());
        EXPECT_EQ(r, (std::vector<std::string>{"a", "b", "c"})) << "round " << round / 3;
    }
    EXPECT_GE(world.log().CountContaining(engine::LogLevel::Warning, "için ses dosyası null."), 1u);
}

TEST(OtoSoundtrack, AnEmptyListWarnsAndAnUnplayableOneDoesNotHang) {
    engine::World world(IsolatedWorldSettings());
    world.CreateObject("Music").AddComponent<OtoSoundtrackSC>();
    Frames(world, 2);
    // An exact count of one after two frames also shows that the warning is not repeated per
    // frame.
    EXPECT_EQ(world.log().Count(engine::LogLevel::Warning, "OtoSoundtrackSC script'ine atanan ses dosyası bulunamadı."), 1u);
    // A zero-length clip never plays: the routine must still give each frame back.
    auto& silent = world.CreateObject("Silent").AddComponent<OtoSoundtrackSC>();
    silent.audioClips = {engine::AudioClip::Create("empty", 0, 1, 48000)};
    Frames(world, 5);
    // Two frames ran before the silent player was added and five after it, hence 7. A routine that
    // looped without yielding would never let the test get here.
    EXPECT_EQ(world.time().frameCount(), 7);
}

class Jukebox : public ::testing::Test {
protected:
    // Clips and controls are assigned before the first tick, so the manager finds them all when it
    // starts. The mute button gets an Image as well, because its colour shows the muted state.
    Jukebox() : world(IsolatedWorldSettings()) {
        engine::SceneObject& ui = world.CreateObject("UI");
        mute = &world.CreateObject("Mute", &ui.transform()).AddComponent<engine::Button>();
        world.Find("UI/Mute")->AddComponent<engine::Image>();
        next = &world.CreateObject("Next", &ui.transform()).AddComponent<engine::Button>();
        previous = &world.CreateObject("Previous", &ui.transform()).AddComponent<engine::Button>();
        slider = &world.CreateObject("Volume", &ui.transform()).AddComponent<engine::Slider>();
        manager = &world.CreateObject("Music").AddComponent<SoundtrackManager>();
        manager->audioClips = {Tone("one", 2), Tone("two", 2), Tone("three", 2)};
        manager->muteButton = mute;
        manager->nextButton = next;
        manager->previousButton = previous;
        manager->volumeSlider = slider;
        Frames(world, 1);
    }
    std::string playing() { return Playing(*manager->audioSource); }
    engine::World world;
    // These point at components living in the world above, so the fixture does not delete them.
    engine::Button *mute, *next, *previous;
    engine::Slider* slider;
    SoundtrackManager* manager;
};

TEST_F(Jukebox, StartsMutedAndHiddenThenPlaysPositionOneOnUnmute) {
    EXPECT_EQ(playing(), "-");
    EXPECT_FALSE(world.Find("UI/Next")->activeSelf());
    EXPECT_FALSE(world.Find("UI/Volume")->activeSelf());
    // Red stands for muted here, and the press below turns the same image green.
    EXPECT_EQ(world.Find("UI/Mute")->GetComponent<engine::Image>()->color, (engine::Color{1, 0, 0, 1}));
    mute->Press();
    // Unmuting moves on before it plays, so the first clip heard is the second in the list and not
    // "one".
    EXPECT_EQ(playing(), "two");
    EXPECT_TRUE(world.Find("UI/Next")->activeSelf());
    EXPECT_EQ(world.Find("UI/Mute")->GetComponent<engine::Image>()->color, (engine::Color{0, 1, 0, 1}));
    next->Press();
    EXPECT_EQ(playing(), "three");
    next->Press();
    // Going forward from the last clip wraps to the first, and going back from the first wraps to
    // the last.
    EXPECT_EQ(playing(), "one");
    previous->Press();
    EXPECT_EQ(playing(), "three");
}

TEST_F(Jukebox, MutePausesAndUnmutePlaysTheFollowingClipFromItsStart) {
    mute->Press();
    // Half a second into a two-second clip, so the later change to "three" comes from unmuting and
    // not from the clip running out.
    Frames(world, 30);
    mute->Press();
    EXPECT_TRUE(manager->audioSource->isPaused());
    EXPECT_TRUE(manager->audioSource->mute());
    Frames(world, 5);
    EXPECT_EQ(playing(), "-") << "nothing plays while muted";
    mute->Press();
    EXPECT_EQ(playing(), "three");
    // No frame runs between the press and this check, so the position must still be at the very
    // start of the clip.
    EXPECT_EQ(manager->audioSource->timeSamples(), 0);
}

TEST_F(Jukebox, TheSliderIsIgnoredWhileMuted) {
    EXPECT_FLOAT_EQ(manager->audioSource->volume(), 0.5f);
    // A change made while muted is lost rather than kept for later; the volume follows the slider
    // again from the next change after unmuting.
    slider->SetValue(0.9f);
    EXPECT_FLOAT_EQ(manager->audioSource->volume(), 0.5f);
    mute->Press();
    EXPECT_FLOAT_EQ(manager->audioSource->volume(), 0.5f) << "unmuting does not pick up the slider";
    slider->SetValue(0.2f);
    EXPECT_FLOAT_EQ(manager->audioSource->volume(), 0.2f);
}

TEST_F(Jukebox, TheListAdvancesWhenAClipEnds) {
    mute->Press();
    // 125 frames are just over the two seconds of clip "two", and the five spare frames give the
    // manager time to notice the end.
    Frames(world, 2 * 60 + 5);
    EXPECT_EQ(playing(), "three");
}

TEST(Kazasesi, PlaysOneCrashClipOnceAndWarnsWhenUnwired) {
    engine::World world(IsolatedWorldSettings());
    engine::SceneObject& o = world.CreateObject("Crash");
    auto& source = o.AddComponent<engine::AudioSource>();
    auto& crash = o.AddComponent<Kazasesi>();
    crash.kazaseslist = {Tone("crash_1", 0.5), Tone("crash_2", 0.5)};
    crash.audioSource = &source;
    Frames(world, 1);
    // The second call comes while sesCaldi is already set, so it adds no further one-shot and the
    // total below stays at 1.
    crash.CarpmaSesiCal();
    crash.CarpmaSesiCal();
    Frames(world, 1);
    EXPECT_EQ(world.system<engine::AudioSystem>().totals().oneShots, 1);
    EXPECT_TRUE(crash.sesCaldi);

    auto& unwired = world.CreateObject("Unwired").AddComponent<Kazasesi>();
    Frames(world, 1);
    unwired.CarpmaSesiCal();
    // With no clips and no source nothing was played, so the flag stays unset and both missing
    // parts are reported.
    EXPECT_FALSE(unwired.sesCaldi);
    EXPECT_EQ(world.log().Count(engine::LogLevel::Warning, "Kazaseslist boş! Lütfen editörden ses klipleri ekleyin."), 1u);
    EXPECT_EQ(world.log().CountContaining(engine::LogLevel::Warning, "AudioSource atanmamış"), 1u);
}

}  // namespace
}  // namespace rivlo
