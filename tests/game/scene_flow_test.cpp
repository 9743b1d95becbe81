// Scene flow as a player meets it: choose a vehicle in the menu, ride it, restart through the
// advert-gated buttons, go back to the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/ads/ad_service.hpp"
#include "engine/scene/assets.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/world.hpp"
#include "game/car_selector.hpp"
#include "game/level_manager.hpp"
#include "game/orvane_ads.hpp"
#include "game_registry.hpp"

namespace rivlo {
namespace {

// The panel starts inactive so that its appearance can be tested. The vehicles are listed by path,
// in the order that carIndex counts them.
const char* kMenu = R"({"objects": [
  {"name": "Bikes", "children": [{"name": "Red"}, {"name": "Blue"}, {"name": "Green"}]},
  {"name": "Loading", "active": false},
  {"name": "Menu", "components": [
    {"type": "CarSelector", "fields": {"carObjects": ["Bikes/Red", "Bikes/Blue", "Bikes/Green"]}},
    {"type": "LevelManager", "fields": {"gidilecekLevel": "ride", "yuklemePaneli": "Loading"}}]}]})";

// The vehicle list repeats the menu's order, since the index chosen there is used here to pick the
// bike. The spawn point has its own position and a quarter turn, so a test can tell whether both
// were applied.
const char* kRide = R"({"objects": [
  {"name": "Spawn", "position": [4, 1, -2], "rotation": [0, 90, 0]},
  {"name": "Bikes", "children": [{"name": "Red"}, {"name": "Blue"}, {"name": "Green"}]},
  {"name": "Ads", "components": [{"type": "InterstitialAd"}]},
  {"name": "UI", "children": [{"name": "Restart"}, {"name": "Menu"}, {"name": "RestartAds"}, {"name": "MenuAds"}]},
  {"name": "Flow", "components": [
    {"type": "CarSpawner", "fields": {"carObjects": ["Bikes/Red", "Bikes/Blue", "Bikes/Green"], "spawnPoint": "Spawn"}},
    {"type": "OrvaneAds", "fields": {"adloader": "Ads", "restartBtn": "UI/Restart", "menuBtn": "UI/Menu",
                                     "restartBtnAds": "UI/RestartAds", "menuBtnAds": "UI/MenuAds"}},
    {"type": "LevelManager", "fields": {"gidilecekLevel": "ride"}}]}]})";

class SceneFlow : public ::testing::Test {
protected:
    SceneFlow() : world(Settings()) {
        // Both values are static and outlive worlds and scene loads. Without the reset, a test
        // would start with the vehicle and the advert count of the one before.
        CarSelector::carIndex = 0;
        OrvaneAds::reklamSayisi = 0;
        RegisterGameTypes(world.types());
        Write("scenes/menu.json", kMenu);
        Write("scenes/ride.json", kRide);
        // A second scene called "ride": restarts go by build index, not by name.
        Write("scenes/ride_b.json", R"({"objects": [{"name": "OtherRide"}]})");
        // The order of these calls sets the build indices: menu is 0, ride is 1 and its namesake
        // is 2.
        world.scenes().AddToBuild("menu", "scenes/menu.json");
        world.scenes().AddToBuild("ride", "scenes/ride.json");
        world.scenes().AddToBuild("ride", "scenes/ride_b.json");
    }
    // Runs before world exists, so it is static. It empties the test's own folder first, so no
    // scene or setting from an earlier run is found.
    static engine::WorldSettings Settings() {
        engine::WorldSettings s;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        auto dir = std::filesystem::path(::testing::TempDir()) / "rivlo-game" / info->name();
        std::filesystem::remove_all(dir);
        s.assetRoot = dir / "assets";
        s.settingsFile = dir / "settings.json";
        return s;
    }
    void Write(const std::string& file, const char* text) {
        // The path is resolved against the world's asset root, so the world has to be constructed
        // before this is called.
        auto p = world.assets().Resolve(file);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Tick(1.0f / 60);
    }
    // A missing object counts as inactive, and so does one whose parent is switched off.
    bool Active(const char* path) {
        engine::SceneObject* o = world.Find(path);
        return o && o->activeInHierarchy();
    }
    template <typename T>
    T& Get(const char* path) {
        // The object and its component must both exist in the scene that is active at the time of
        // the call.
        return *world.Find(path)->GetComponent<T>();
    }
    // Counts requests over the life of the world, so the number carries on through scene loads.
    int advertsShown() { return static_cast<int>(world.system<engine::AdService>().showRequests().size()); }

    engine::World world;
};

TEST_F(SceneFlow, ChosenVehicleRidesAndAdvertsAlternateWithRestarts) {
    world.scenes().LoadScene("menu");
    Frames(1);
    EXPECT_TRUE(Active("Bikes/Red"));
    // The index goes from 0 to 1, which hides Red and shows Blue. It is kept for the ride scene.
    Get<CarSelector>("Menu").NextCar();
    EXPECT_TRUE(Active("Bikes/Blue"));
    EXPECT_FALSE(Active("Bikes/Red"));

    Get<LevelManager>("Menu").LevelGit();
    EXPECT_TRUE(Active("Loading")) << "the panel shows in the frame the load starts";
    // The load is spread over frames, so the new scene is active after these ticks and not when
    // LevelGit returns.
    Frames(2);
    ASSERT_EQ(world.scenes().activeSceneName(), "ride");
    EXPECT_TRUE(Active("Bikes/Blue"));
    EXPECT_FALSE(Active("Bikes/Red"));
    EXPECT_FALSE(Active("Bikes/Green"));
    // The chosen bike is moved to the spawn point's position and rotation, while the other two are
    // switched off.
    engine::Transform& bike = world.Find("Bikes/Blue")->transform();
    EXPECT_EQ(bike.position(), (engine::Vector3{4, 1, -2}));
    EXPECT_NEAR(bike.eulerAngles().y, 90, 1e-3f);

    // First start: plain buttons. Restart through the plain button.
    Frames(1);
    EXPECT_TRUE(Active("UI/Restart"));
    EXPECT_FALSE(Active("UI/RestartAds"));
    Get<LevelManager>("Flow").restartScene();
    Frames(2);
    // Second start: advert-gated buttons only.
    EXPECT_FALSE(Active("UI/Restart"));
    EXPECT_FALSE(Active("UI/Menu"));
    EXPECT_TRUE(Active("UI/RestartAds"));
    EXPECT_TRUE(Active("UI/MenuAds"));
    EXPECT_TRUE(Active("Bikes/Blue")) << "the same vehicle after a restart";

    // Asks for an advert and restarts the scene, and the start that follows offers the plain
    // buttons again.
    Get<OrvaneAds>("Flow").restartWithsAdsMethods();
    EXPECT_EQ(advertsShown(), 1);
    Frames(2);
    // Index 2 would mean that the second scene called "ride" had been loaded by its name.
    EXPECT_EQ(world.scenes().activeBuildIndex(), 1) << "restarted by build index, not by the shared name";
    EXPECT_TRUE(Active("UI/Restart")) << "plain buttons after an advert";
    EXPECT_FALSE(Active("UI/RestartAds"));

}

TEST_F(SceneFlow, AdvertCounterCycle) {
    // Counter read at start -> buttons offered, over several starts with one advert.
    world.scenes().LoadScene("ride");
    std::vector<bool> gated;
    // The expected pattern follows the counter. Start 0 reads 0 and is plain, start 1 reads 1 and
    // is gated. The advert puts the count back, so starts 2 and 3 repeat this. Start 3 is left
    // without an advert, so start 4 reads 2 and is plain.
    for (int start = 0; start < 5; ++start) {
        Frames(2);
        gated.push_back(Active("UI/RestartAds"));
        if (start == 1)
            Get<OrvaneAds>("Flow").menuWithAdsMethod();  // always to "menu"
        else
            world.scenes().LoadScene(1);
        if (start == 1) {
            // Start 1 leaves for the menu, so the ride has to be loaded again here to keep the
            // next pass on the same scene.
            Frames(1);
            EXPECT_EQ(world.scenes().activeSceneName(), "menu");
            world.scenes().LoadScene(1);
        }
    }
    EXPECT_EQ(gated, (std::vector<bool>{false, true, false, true, false}));
    // Start 3 was gated as well, but LoadScene goes past the buttons and shows no advert.
    EXPECT_EQ(advertsShown(), 1);

    // Left through another route at count 2: plain buttons for every later start.
    OrvaneAds::reklamSayisi = 2;
    for (int start = 0; start < 3; ++start) {
        world.scenes().LoadScene(1);
        Frames(2);
        EXPECT_FALSE(Active("UI/RestartAds"));
    }
}

TEST_F(SceneFlow, VehicleListEdgeCases) {
    world.scenes().LoadScene("menu");
    Frames(1);
    CarSelector& selector = Get<CarSelector>("Menu");
    // From the last of three entries, the next one is 0 again, and going back from 0 gives 2.
    CarSelector::carIndex = 2;
    selector.NextCar();
    EXPECT_EQ(CarSelector::carIndex, 0);
    selector.PreviousCar();
    EXPECT_EQ(CarSelector::carIndex, 2);

    // An empty list: presses show nothing and report the index.
    selector.carObjects.clear();
    CarSelector::carIndex = 0;
    selector.NextCar();
    EXPECT_EQ(world.log().Count(engine::LogLevel::Error, "Geçersiz carIndex: 0"), 1u);
    // Wrapping back to the last entry of an empty list gives 0 - 1 = -1, which is the index
    // reported.
    selector.PreviousCar();
    EXPECT_EQ(world.log().Count(engine::LogLevel::Error, "Geçersiz carIndex: -1"), 1u);

    // An empty second entry: reported once at start, and selecting it shows nothing.
    Write("scenes/menu.json", R"({"objects": [{"name": "A"}, {"name": "C"},
        {"name": "Menu", "components": [{"type": "CarSelector", "fields": {"carObjects": ["A", null, "C"]}}]}]})");
    // The steps above left the index at -1, so it is put back on a valid entry before the menu
    // loads again.
    CarSelector::carIndex = 0;
    // Clears the earlier errors, so the exact counts below belong to this load.
    world.log().Clear();
    world.scenes().LoadScene("menu");
    Frames(1);
    EXPECT_EQ(world.log().Count(engine::LogLevel::Error, "Nuvaf atanmamış bir araba mevcut!"), 1u);
    // The step from 0 lands on the null entry. A has already been hidden and nothing takes its
    // place.
    Get<CarSelector>("Menu").NextCar();
    EXPECT_EQ(world.log().Count(engine::LogLevel::Error, "Geçersiz carIndex: 1"), 1u);
    EXPECT_FALSE(Active("A"));
    EXPECT_FALSE(Active("C"));

    // The riding scene's list is shorter than the menu's: nothing is placed.
    CarSelector::carIndex = 5;
    world.scenes().LoadScene("ride");
    Frames(1);
    EXPECT_EQ(world.log().Count(engine::LogLevel::Error, "Geçersiz carIndex: 5"), 1u);
    EXPECT_FALSE(Active("Bikes/Red"));
}

TEST_F(SceneFlow, UnknownSceneLeavesTheLoadingPanelUp) {
    world.scenes().LoadScene("menu");
    Frames(1);
    LevelManager& lm = Get<LevelManager>("Menu");
    // The build list has no scene of this name, so the load cannot start, although the panel has
    // already been shown.
    lm.gidilecekLevel = "credits";
    lm.LevelGit();
    Frames(3);
    EXPECT_TRUE(Active("Loading"));
    EXPECT_EQ(world.scenes().activeSceneName(), "menu");
    EXPECT_EQ(world.routines().running(), 0u) << "the routine ends instead of polling nothing";
}

// A scene ridden straight from its file (rivlo ride --scene FILE) restarts as from the menu
// when the build list names the file, and reloads its own file when it does not.
TEST_F(SceneFlow, RestartOfASceneLoadedFromItsFile) {
    ASSERT_TRUE(world.scenes().LoadSceneFileNow(world.assets().Resolve("scenes/ride.json")));
    EXPECT_EQ(world.scenes().activeSceneName(), "ride");
    // The file is recognised as an entry of the build list and takes that entry's index, so a
    // restart goes through the list.
    EXPECT_EQ(world.scenes().activeBuildIndex(), 1);
    Frames(1);
    Get<LevelManager>("Flow").restartScene();
    Frames(2);
    // One load from the file and one restart.
    EXPECT_EQ(world.scenes().loadCount(), 2);
    // The scene at index 2 holds just OtherRide, so finding Flow proves that the right one was
    // loaded.
    EXPECT_TRUE(world.Find("Flow")) << "the same scene again, not its namesake";
    EXPECT_EQ(world.log().Count(engine::LogLevel::Error), 0u);

    // The same content under a path the build list does not name, so the active scene has no index
    // and is known by its file.
    Write("scenes/test_track.json", kRide);
    ASSERT_TRUE(world.scenes().LoadSceneFileNow(world.assets().Resolve("scenes/test_track.json")));
    EXPECT_EQ(world.scenes().activeBuildIndex(), -1);
    Frames(1);
    // Moves an object away from where the file puts it, so that a real reload can be told from a
    // scene left as it was.
    world.Find("Flow")->transform().SetPosition({9, 9, 9});
    Get<LevelManager>("Flow").restartScene();  // through the advert-gated button the same way
    Frames(2);
    // The two loads from before, plus the first load of test_track and its reload.
    EXPECT_EQ(world.scenes().loadCount(), 4);
    EXPECT_EQ(world.scenes().activeSceneName(), "test_track");
    ASSERT_TRUE(world.Find("Flow"));
    EXPECT_EQ(world.Find("Flow")->transform().position().x, 0) << "reloaded from the file";
    EXPECT_EQ(world.log().Count(engine::LogLevel::Error), 0u);

    world.scenes().LoadScene("menu");
    Frames(1);
    // With the menu active there is no file behind index -1, so the call logs one error and the
    // menu stays.
    world.scenes().LoadScene(-1);  // the file reload ends with the file's scene
    Frames(1);
    EXPECT_EQ(world.scenes().activeSceneName(), "menu");
    EXPECT_EQ(world.log().Count(engine::LogLevel::Error), 1u);
}

}  // namespace
}  // namespace rivlo
