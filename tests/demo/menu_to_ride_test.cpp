// Starting at the menu, the player presses the on-screen buttons: the second bike, the music,
// the quality, then Ride; the riding scene loads behind the loading panel with that bike on
// the spawn point, and the on-screen throttle rides it. A restart then offers the advert-gated
// buttons.
#include "bike/rivlo_bike_controller.hpp"
#include "demo_world.hpp"
#include "engine/ads/ad_service.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/settings/quality_levels.hpp"
#include "engine/settings/stored_settings.hpp"
#include "game/soundtrack_manager.hpp"

namespace rivlo::testing {
namespace {

struct MenuToRide : ::testing::Test, DemoWorld {};

TEST_F(MenuToRide, TheMenuButtonsChooseTheTouringBikeAndRideIt) {
    world.scenes().LoadScene("menu");
    world.Tick(1.0f / kFps);  // the load completes in the next frame
    Script(R"(
        0.2  click Canvas/NextBike
        0.4  click Canvas/Music/Mute
        0.6  click Canvas/Quality
        1.0  click Canvas/Play
        2.0  pointer down Canvas/Throttle
        6.0  pointer up Canvas/Throttle
        6.5  click Canvas/Restart
        7.5  click Canvas/MenuAds
    )");
    bool sawChoice = false, sawMusic = false, sawLoading = false;
    ASSERT_EQ(world.scenes().activeSceneName(), "menu");
    EXPECT_TRUE(Active("Bikes/Sport"));
    EXPECT_FALSE(Active("Canvas/Music/Volume")) << "the music player starts muted";
    const int qualityBefore = world.quality().current();
    Play(6.2, [&](double t) {
        if (t > 0.3 && t < 0.35) sawChoice = Active("Bikes/Tourer") && !Active("Bikes/Sport");
        if (t > 0.5 && t < 0.55) {
            auto* music = Get<SoundtrackManager>("Menu");
            sawMusic = music && !music->isMuted && Get<engine::AudioSource>("Menu")->isPlaying() &&
                       Active("Canvas/Music/Volume");
        }
        if (t > 1.0 && t < 1.02) sawLoading = Active("Canvas/Loading");
    });

    EXPECT_TRUE(sawChoice) << "Next shows the second bike";
    EXPECT_TRUE(sawMusic) << "the first press unmutes and plays";
    EXPECT_TRUE(sawLoading) << "the panel shows while the riding scene loads";
    const int quality = (qualityBefore + 1) % static_cast<int>(world.quality().names().size());
    EXPECT_EQ(world.quality().current(), quality);
    EXPECT_EQ(world.settings().GetInt("QualityLevel", -1), quality);

    ASSERT_EQ(world.scenes().activeSceneName(), "ride");
    EXPECT_EQ(CarSelector::carIndex, 1);
    EXPECT_TRUE(Active("SpawnPoint/Tourer"));
    EXPECT_FALSE(Active("SpawnPoint/Sport"));
    EXPECT_TRUE(Active("Garages/Tourer")) << "the tourer's line-up owns the bikes";
    EXPECT_FALSE(Active("Garages/Sport"));
    EXPECT_EQ(world.system<RideStats>().activeBike(), Get<RivloBikeController>("SpawnPoint/Tourer"));
    EXPECT_GT(summary().distance, 20) << "the on-screen throttle rides the chosen bike";
    EXPECT_EQ(summary().bikeChanges, 0);
    EXPECT_TRUE(Active("Canvas/Restart")) << "plain buttons on the first start";
    EXPECT_FALSE(Active("Canvas/RestartAds"));

    // Restarted once, the ride offers the advert-gated buttons; one of them shows an advert and
    // goes back to the menu.
    Play(1.0);  // to 7.2 s
    EXPECT_EQ(world.scenes().activeSceneName(), "ride");
    EXPECT_TRUE(Active("SpawnPoint/Tourer")) << "the same bike after a restart";
    EXPECT_FALSE(Active("Canvas/Restart"));
    EXPECT_TRUE(Active("Canvas/MenuAds"));
    Play(1);
    EXPECT_EQ(world.system<engine::AdService>().showRequests().size(), 1u);
    EXPECT_EQ(world.scenes().activeSceneName(), "menu");
    EXPECT_TRUE(Active("Bikes/Tourer")) << "the menu still shows the chosen bike";

    EXPECT_EQ(world.log().Count(engine::LogLevel::Error), 0) << Problems();
    EXPECT_EQ(world.log().Count(engine::LogLevel::Warning), 0) << Problems();
}

}  // namespace
}  // namespace rivlo::testing
