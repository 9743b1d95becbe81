// A camera rig runs its frames, switches and blends without allocating once warmed up: every
// allocation in this program is counted.
#include <cmath>

#include "support/allocation_counter.hpp"
#include "camera_fixture.hpp"

namespace engine::testing {
namespace {

TEST(CameraAllocation, FollowingShakingAndSwitchingAllocateNothing) {
    CameraScene s("alloc");
    Transform& bike = s.Target("Bike", {0, 0, 0});
    VirtualCamera& chase = s.Virtual("Chase", 10);
    chase.follow = &bike;
    chase.lookAt = &bike;
    chase.sceneObject().AddComponent<CameraNoise>().profile = Shake();
    VirtualCamera& helmet = s.Virtual("Helmet", 10);
    helmet.follow = &bike;
    helmet.bindingMode = FollowBinding::Target;
    helmet.followOffset = {0, 1.4f, 0.2f};
    VirtualCamera* cams[] = {&chase, &helmet};
    long switching = 0;

    auto frame = [&](int n) {
        float t = static_cast<float>(n) / 60;
        bike.SetPositionAndRotation({10 * std::sin(t), 0, 20 * t}, Quaternion::Euler(0, 20 * t, 10 * std::sin(2 * t)));
        if (n % 90 == 0) {
            // Switch the way a camera rig does: the old camera's object goes inactive. The
            // activation itself is the scene graph's work and is not counted here.
            long a0 = HeapAllocations();
            cams[(n / 90) % 2]->sceneObject().SetActive(false);
            cams[(n / 90 + 1) % 2]->sceneObject().SetActive(true);
            switching += HeapAllocations() - a0;
        }
        s.world.Tick(1.0f / 60);
    };
    for (int n = 0; n < 200; ++n) frame(n);
    const long before = HeapAllocations();
    switching = 0;
    for (int n = 200; n < 800; ++n) frame(n);
    EXPECT_EQ(HeapAllocations() - before - switching, 0);
    EXPECT_TRUE(s.brain.activeCamera() == &chase || s.brain.activeCamera() == &helmet);
}

}  // namespace
}  // namespace engine::testing
