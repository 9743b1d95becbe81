// The bike switcher: one bike and its rig live at a time, wrap-around both ways, a crashed bike
// restored when it comes back, and lists that are empty or have gaps.
#include <string>
#include <vector>

#include "bike/bike_switcher.hpp"
#include "bike/camera_controller.hpp"
#include "bike/ragdoll_activator.hpp"
#include "bike/rivlo_bike_controller.hpp"
#include "engine/ui/button.hpp"
#include "bike_test_world.hpp"

namespace rivlo::testing {
namespace {

// Builds small scenes of bikes, each with a ragdoll activator and a child camera rig that refer to
// it by name, and checks which bike is live after every switch. The controllers are disabled, so
// nothing is ridden and only the objects' active state matters. A test calls Start first, since
// the switcher and bike pointers are empty until then. It then switches by method or by button and
// asks LiveBike for the result.
std::string SwitchBike(const std::string& name) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "RivloBikeController", "enabled": false},
               {"type": "RagdollActivator", "fields": {"bikeController": ")" + name + R"("}}],
               "children": [{"template": "templates/camera_rig.json", "name": "Rig", "overrides": [
                 {"component": "CameraController", "fields": {"bikeController": ")" + name + R"("}}]}]})";
}

struct SwitcherFixture : ::testing::Test {
    BikeTestWorld w;
    BikeSwitcher* switcher = nullptr;
    std::vector<RivloBikeController*> bikes;

    // The list is a parameter, so a test can give the switcher other slots while the same three
    // bikes exist.
    void Start(const std::string& list = R"(["Rivlo_A", "B", "C"])") {
        w.LoadObjects(SwitchBike("Rivlo_A") + "," + SwitchBike("B") + "," + SwitchBike("C") +
               R"(, {"name": "Next", "components": [{"type": "Button"}]}, {"name": "Previous", "components": [{"type": "Button"}]},
                  {"name": "Switcher", "components": [{"type": "BikeSwitcher", "fields": {"bikes": )" + list +
               R"(, "nextBikeButton": "Next", "previousBikeButton": "Previous"}}]})");
        switcher = &w.Get<BikeSwitcher>("Switcher");
        // This order is fixed, so an index here matches the switcher's index only with the default
        // list.
        for (const char* name : {"Rivlo_A", "B", "C"}) bikes.push_back(&w.Get<RivloBikeController>(name));
        w.Tick();
    }
    // The one live bike, checked against its rig: -1 when none or more than one.
    int LiveBike() const {
        int live = -1, count = 0;
        for (int i = 0; i < 3; ++i) {
            const bool bikeOn = bikes[i]->sceneObject().activeInHierarchy();
            CameraController* rig = BikeSwitcher::RigOf(*bikes[i]);
            // A missing rig counts as inactive, so it passes for a bike that is off and fails for
            // one that is on.
            EXPECT_EQ(rig && rig->sceneObject().activeInHierarchy(), bikeOn) << bikes[i]->sceneObject().name();
            if (bikeOn) live = i, ++count;
        }
        return count == 1 ? live : -1;
    }
};

TEST_F(SwitcherFixture, OneBikeAtATimeWrappingAroundBothWays) {
    Start();
    EXPECT_EQ(LiveBike(), 0);
    EXPECT_EQ(switcher->GetCurrentBike(), bikes[0]);
    // The rig is renamed after its bike with the leading "Rivlo" dropped: "Rivlo_A" leaves "_A",
    // hence the double underscore, while "C" stays whole.
    EXPECT_EQ(BikeSwitcher::RigOf(*bikes[0])->sceneObject().name(), "CameraController__A");

    const int expectedNext[] = {1, 2, 0};
    for (int expected : expectedNext) {
        switcher->SwitchToNextBike();
        EXPECT_EQ(LiveBike(), expected);
        EXPECT_EQ(switcher->GetCurrentBike(), bikes[expected]);
    }
    w.Get<engine::Button>("Previous").onClick.Invoke();  // from the first to the last
    EXPECT_EQ(LiveBike(), 2);
    EXPECT_EQ(BikeSwitcher::RigOf(*bikes[2])->sceneObject().name(), "CameraController_C");
    // The rig was a child of the bike in the scene text but is now a root, so it no longer turns
    // on and off with the bike and has to be switched separately.
    EXPECT_EQ(BikeSwitcher::RigOf(*bikes[2])->transform().parent(), nullptr);
    w.Get<engine::Button>("Next").onClick.Invoke();
    EXPECT_EQ(LiveBike(), 0);
    w.Tick();
}

TEST_F(SwitcherFixture, ACrashedBikeComesBackRestored) {
    Start();
    RagdollActivator* crashed = bikes[0]->bikeReferences.ragdollActivator;
    // The scene text links only the activator to its controller, so this reference back has to be
    // filled in at run time.
    ASSERT_NE(crashed, nullptr);
    int restored = 0;
    crashed->onBikeReEnabled.AddListener([&] { ++restored; });
    crashed->ForceActivateRagdoll();
    // The crash has already turned the bike's object off, so switching away starts from an
    // inactive bike.
    EXPECT_FALSE(bikes[0]->sceneObject().activeSelf());

    switcher->SwitchToNextBike();
    EXPECT_EQ(LiveBike(), 1);
    switcher->SwitchToPreviousBike();
    EXPECT_EQ(LiveBike(), 0);
    EXPECT_FALSE(crashed->isRagdollActivated);
    // Exactly one restore over the whole trip: none is raised twice by leaving and coming back.
    EXPECT_EQ(restored, 1);
}

TEST_F(SwitcherFixture, EmptyListsAndEmptySlotsChangeNothingVisible) {
    Start("[]");
    EXPECT_EQ(switcher->GetCurrentBike(), nullptr);
    switcher->SwitchToNextBike();
    switcher->SwitchToPreviousBike();
    EXPECT_EQ(switcher->currentBikeIndex, 0);
    for (RivloBikeController* b : bikes) EXPECT_TRUE(b->sceneObject().activeSelf());  // left as the scene had them

    BikeTestWorld gaps;
    gaps.LoadObjects(SwitchBike("A") + R"(, {"name": "Switcher", "components": [{"type": "BikeSwitcher", "fields": {"bikes": ["A", null]}}]})");
    BikeSwitcher& s = gaps.Get<BikeSwitcher>("Switcher");
    // The null slot is a stop of its own and is not skipped: A goes off and no bike is current.
    // The next switch wraps from slot 1 back to A.
    s.SwitchToNextBike();
    EXPECT_EQ(s.GetCurrentBike(), nullptr);
    EXPECT_FALSE(gaps.Object("A").activeSelf());
    s.SwitchToNextBike();
    EXPECT_EQ(s.GetCurrentBike(), &gaps.Get<RivloBikeController>("A"));
    EXPECT_TRUE(gaps.Object("A").activeSelf());
    // Both indexes lie outside the two slots, and neither call may disturb the live bike.
    s.EnableBike(7);
    s.DisableBike(-1);
    EXPECT_TRUE(gaps.Object("A").activeSelf());
}

}  // namespace
}  // namespace rivlo::testing
