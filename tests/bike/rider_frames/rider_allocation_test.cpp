// Steady riding frames of the rider and the camera rig allocate nothing. It is a program of its
// own because it replaces operator new to count every allocation.
#include <cmath>

#include "support/allocation_counter.hpp"
#include "bike/camera_controller.hpp"
#include "bike/rivlo_bike_controller.hpp"
#include "engine/core/quaternion.hpp"
#include "bike/bike_test_world.hpp"

namespace rivlo::testing {
namespace {

TEST(RiderAllocation, SteadyFramesOfRiderAndCameraRigAllocateNothing) {
    BikeTestWorld w;
    w.LoadObjects(R"({"name": "Bike", "components": [{"type": "RivloBikeController", "enabled": false}],
               "children": [{"name": "Lean", "children": [
                 {"template": "templates/rider.json", "name": "Rider", "overrides": [
                   {"component": "BikerAnimationController", "fields": {"bikeController": "Bike"}}]}]},
                 {"template": "templates/camera_rig.json", "name": "Rig", "overrides": [
                   {"component": "CameraController", "fields": {"bikeController": "Bike"}},
                   {"path": "ChaseCamera", "component": "VirtualCamera", "fields": {"follow": "Bike", "lookAt": "Bike"}},
                   {"path": "SideCamera", "component": "VirtualCamera", "fields": {"follow": "Bike", "lookAt": "Bike"}}]}]},
             {"name": "MainCamera", "components": [{"type": "Camera"}, {"type": "CameraBrain"}]})");
    auto& bike = w.Get<RivloBikeController>("Bike");
    bike.bikeIsGrounded = true;
    engine::Transform& lean = w.Object("Bike/Lean").transform();
    // One frame of a weaving ride. The lean swings 25 degrees to either side, once in about 126
    // frames, and the steering sign flips with it. The controller is disabled, so the values
    // written here are what the rider and cameras read during the tick.
    auto frame = [&](int i) {
        const float angle = 25 * std::sin(i * 0.05f);
        bike.currentLeanAngle = angle;
        bike.CurrentSteerInput = angle > 0 ? -1 : 1;
        bike.localBikeVelocity = {0, 0, 70};  // shaking and widening
        lean.SetLocalRotation(engine::Quaternion::Euler(0, 0, angle));
        w.Tick();
    };
    // Warm-up frames let buffers and caches reach their working size, so that one-time allocations
    // are not counted. The counted frames carry on from index 30, without a jump in the lean.
    for (int i = 0; i < 30; ++i) frame(i);
    const long before = HeapAllocations();
    // These 90 frames include the change of steering at frame 63, where the sine passes zero, so a
    // switch of side is measured too.
    for (int i = 30; i < 120; ++i) frame(i);
    EXPECT_EQ(HeapAllocations() - before, 0);
    // Shows that the camera rig really ran and widened its view; otherwise a rig that did nothing
    // would pass with zero allocations. It stands after the count so that it cannot add to it.
    EXPECT_GT(bike.bikeReferences.cameraController->smoothFOV, 70);
}

}  // namespace
}  // namespace rivlo::testing
