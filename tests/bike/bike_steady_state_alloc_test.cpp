// Riding allocates nothing per frame once the bike is under way: probing, suspension, drive,
// steering, lean and wheel spin work on the bike's own fields only.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bike_ride_scene.hpp"

namespace {
std::atomic<long> gAllocations{0};
}

void* operator new(std::size_t n) {
    ++gAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
    const long before = gAllocations.load();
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
    EXPECT_EQ(gAllocations.load() - before, 0);
}

}  // namespace
}  // namespace rivlo
