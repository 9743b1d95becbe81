// The bike controller's public operations that need no physics: start and stop, input from
// other sources, vector rotation, and the gear-change reaction with its drive pause.
#include <gtest/gtest.h>

#include "bike/rivlo_bike_controller.hpp"
#include "bike_test_world.hpp"

namespace rivlo {
namespace {

using engine::Vector3;
using testing::BikeTestWorld;

// A bike without wheels or sounds in an otherwise empty scene. The tests write the state that
// physics would leave and then change gear. A new fixture is made for each test, so the event
// count starts at zero, and bike stays valid as long as the world in t.
struct GearFixture : ::testing::Test {
    BikeTestWorld t;
    RivloBikeController* bike = nullptr;
    int gearEvents = 0;

    void SetUp() override {
        t.Load(
            R"({"objects": [{"name": "Bike", "components": [{"type": "RivloBikeController"}]}]})");
        bike = &t.Get<RivloBikeController>("Bike");
        // The listener holds this, so it must not be invoked after the fixture is gone. The world
        // that owns the bike is a member here and ends with it.
        bike->bikeEvents.OnGearChange.AddListener([this] { ++gearEvents; });
        t.Tick();
    }
    // What a physics step leaves when the bike drives forward on the ground, throttle open.
    void DriveForward() {
        bike->bikeInput.Accelerate = 1;
        bike->localBikeVelocity = {0, 0, 12};
        bike->bikeIsGrounded = true;
    }
};

TEST_F(GearFixture, AShiftWhileDrivingPausesDriveForThreeTenthsOfASecond) {
    DriveForward();
    // With an argument the function sets the gear and runs the shift reaction, without one it
    // reads the gear.
    bike->CurrntGearProperty(2);
    EXPECT_EQ(bike->CurrntGearProperty(), 2);
    EXPECT_EQ(gearEvents, 1);
    EXPECT_FALSE(bike->canAccelerate);
    // The checks stand at 14 and 16 frames. Frame 15 falls on 0.3 s itself, where float rounding
    // could decide the result.
    t.Tick(14);  // 0.28 s
    EXPECT_FALSE(bike->canAccelerate);
    t.Tick(2);  // 0.32 s
    EXPECT_TRUE(bike->canAccelerate);
}

TEST_F(GearFixture, OnlyAForwardGroundedShiftWithTheThrottleOpenInterruptsDrive) {
    struct Case {
        const char* name;
        float accelerate, vz;
        bool grounded;
    };
    // Each row breaks one of the three conditions that DriveForward sets: open throttle, forward
    // speed and ground contact. A failure thus points at one condition.
    const Case cases[] = {
        {"throttle closed", 0, 12, true},
        {"standing", 1, 0, true},
        {"rolling back", 1, -2, true},
        {"airborne", 1, 12, false},
    };
    int gear = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bike->bikeInput.Accelerate = c.accelerate;
        bike->localBikeVelocity = {0, 0, c.vz};
        bike->bikeIsGrounded = c.grounded;
        // Counting up first gives a different gear for each case, 2 to 5, so a missing event
        // cannot be put down to setting the same gear again.
        bike->CurrntGearProperty(++gear);
        EXPECT_EQ(bike->CurrntGearProperty(), gear) << "the gear changes in every case";
        EXPECT_EQ(gearEvents, 0);
        EXPECT_TRUE(bike->canAccelerate);
    }
}

// The end of the pause sets canAccelerate whatever happened in between. It does not remember that
// StopBike refused drive as well, so 16 frames after the shift the bike may drive again but not
// turn.
TEST_F(GearFixture, TheEndOfAPauseAllowsDriveEvenAfterStopBike) {
    DriveForward();
    bike->CurrntGearProperty(2);
    t.Tick(5);
    bike->StopBike();
    EXPECT_FALSE(bike->canAccelerate);
    EXPECT_FALSE(bike->canTurn);
    t.Tick(11);
    EXPECT_TRUE(bike->canAccelerate);
    EXPECT_FALSE(bike->canTurn) << "only drive comes back";
}

TEST_F(GearFixture, OverlappingShiftsEachPauseAndTheFirstToEndAllowsDrive) {
    DriveForward();
    bike->CurrntGearProperty(2);
    t.Tick(5);  // 0.1 s
    bike->CurrntGearProperty(3);
    EXPECT_EQ(gearEvents, 2);
    // The second pause would end 0.4 s after the first shift, so drive is back here before it is
    // over. The later check, at 0.42 s, shows that its end changes nothing more.
    t.Tick(11);  // 0.32 s after the first shift, 0.22 s after the second
    EXPECT_TRUE(bike->canAccelerate);
    t.Tick(5);
    EXPECT_TRUE(bike->canAccelerate);
}

// The wait for the end of the pause is lost when the object is deactivated, and activating it does
// not resume it. Both stretches of 20 frames are 0.4 s, longer than the pause, so a wait that went
// on in either state would show.
TEST_F(GearFixture, DeactivatingTheBikeEndsThePauseWithDriveStillRefused) {
    DriveForward();
    bike->CurrntGearProperty(2);
    t.world.Find("Bike")->SetActive(false);
    t.Tick(20);
    t.world.Find("Bike")->SetActive(true);
    t.Tick(20);
    EXPECT_FALSE(bike->canAccelerate);
    bike->StartBike();
    EXPECT_TRUE(bike->canAccelerate);
    EXPECT_TRUE(bike->canTurn);
}

// Six different numbers make any two swapped arguments visible.
TEST(BikeControllerOperations, ProvideInputFillsTheRecordInItsOrder) {
    RivloBikeController bike;
    bike.provideInput(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(bike.bikeInput.Accelerate, 1);
    EXPECT_EQ(bike.bikeInput.Reverse, 2);
    EXPECT_EQ(bike.bikeInput.HandBrake, 3);
    EXPECT_EQ(bike.bikeInput.SteeringLeft, 4);
    EXPECT_EQ(bike.bikeInput.SteeringRight, 5);
    EXPECT_EQ(bike.bikeInput.Wheelie, 6);
}

TEST(BikeControllerOperations, RotateVectorTurnsClockwiseSeenFromTheAxisTip) {
    struct Case {
        const char* name;
        Vector3 v, axis;
        float degrees;
        Vector3 expected;
    };
    // The axes are x right, y up and z forward. Turning forward by 30 degrees about minus right
    // gives (0, sin 30, cos 30) = (0, 0.5, 0.866). In the row with axis (0, 5, 0) the result keeps
    // the vector's length of 2, so the axis counts by direction only, and the negative angle turns
    // it to the left.
    const Case cases[] = {
        {"about up, forward toward right", {0, 0, 1}, {0, 1, 0}, 90, {1, 0, 0}},
        {"about right, forward toward down", {0, 0, 1}, {1, 0, 0}, 90, {0, -1, 0}},
        {"about forward, right toward up", {1, 0, 0}, {0, 0, 1}, 90, {0, 1, 0}},
        {"nose up about minus right", {0, 0, 1}, {-1, 0, 0}, 30, {0, 0.5f, 0.8660254f}},
        {"the axis length does not matter", {0, 0, 2}, {0, 5, 0}, -90, {-2, 0, 0}},
        {"a zero axis leaves the vector", {1, 2, 3}, {0, 0, 0}, 45, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3 r = RivloBikeController::RotateVector(c.v, c.axis, c.degrees);
        // Compared with a tolerance because the cosine of 90 degrees is not exactly zero in float.
        EXPECT_NEAR(r.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(r.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(r.z, c.expected.z, 1e-5f);
    }
}

}  // namespace
}  // namespace rivlo
