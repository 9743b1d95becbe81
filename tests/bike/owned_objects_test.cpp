// Objects a component makes for itself go when the component goes (the crash handler's
// ragdoll and dummy bike: ragdoll_crash_test.cpp).
#include <gtest/gtest.h>

#include "bike_ride_scene.hpp"

namespace rivlo::testing {
namespace {

TEST(OwnedObjects, ADestroyedBikeTakesItsSkidmarksWithIt) {
    BikeRide r;
    r.RideOnFlat();
    ASSERT_EQ(r.t.CountNamed("Skidmarks"), 1);
    r.t.world.Destroy(r.t.Object("Bike"));
    r.t.Tick();
    EXPECT_EQ(r.t.CountNamed("Skidmarks"), 0);
    EXPECT_EQ(r.t.world.roots().size(), 1u) << "only the ground is left";
}

}  // namespace
}  // namespace rivlo::testing
