// Riding allocates nothing per frame once the bike is under way, gear shifts included: probing,
// suspension, drive, steering, lean and wheel spin work on the bike's own fields only.
#include <gtest/gtest.h>

#include "bike_ride_scene.hpp"
#include "support/allocation_counter.hpp"

namespace rivlo {
namespace {

using engine::KeyCode;

TEST(BikeMemory, RidingFramesAllocateNothing) {
    testing::BikeRide r;
    // No gear change in the measured stretch: each shift starts one routine.
    r.RideOnFlat(R"("gearSpeeds": [500])");
    r.Key(KeyCode::W, true);
    r.Press(KeyCode::D);
    r.t.Tick(20, 1.0f / 60);
    const long before = HeapAllocations();
    for (int i = 0; i < 120; ++i) {
        if (i == 60) {
            r.Key(KeyCode::D, false);
            r.Key(KeyCode::A, true);
            r.Key(KeyCode::LeftShift, true);
        }
        r.t.Tick(1, 1.0f / 60);
    }
    EXPECT_GT(r.Speed(), 5);
    EXPECT_TRUE(r.bike->bikeIsGrounded);
    EXPECT_EQ(HeapAllocations() - before, 0);
}

TEST(BikeMemory, GearShiftsWhileRidingAllocateNothing) {
    testing::BikeRide r;
    // Thresholds low enough that the bike shifts up every second or so under full throttle.
    r.RideOnFlat(R"("gearSpeeds": [2, 4, 6, 8, 10, 12, 14, 16, 18, 20])");
    r.Key(KeyCode::W, true);
    // The first shift warms the world's routine pools.
    r.t.Tick(40, 1.0f / 60);
    ASSERT_GE(r.gearChanges, 1);
    const int shiftsBefore = r.gearChanges;
    const long before = HeapAllocations();
    r.t.Tick(240, 1.0f / 60);
    const long allocations = HeapAllocations() - before;
    EXPECT_GE(r.gearChanges - shiftsBefore, 3);
    EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace rivlo
