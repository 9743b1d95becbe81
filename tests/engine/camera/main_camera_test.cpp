// The main camera follows every change of the live world that can make another camera the
// first live one, however often it was asked before.
#include <gtest/gtest.h>

#include "camera_fixture.hpp"

namespace engine::testing {
namespace {

TEST(MainCamera, FollowsCamerasGoingLiveAndDeadInHierarchyOrder) {
    World world(CameraWorldSettings("main-camera"));
    EXPECT_EQ(Camera::Main(world), nullptr);
    SceneObject& first = world.CreateObject("First");
    SceneObject& holder = world.CreateObject("Holder");
    SceneObject& nested = world.CreateObject("Nested", &holder.transform());
    Camera& second = nested.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(world), &second);
    EXPECT_EQ(Camera::Main(world), &second);  // asked again with nothing changed
    // A camera on an earlier root takes over; disabling, deactivating and destroying hand back.
    Camera& firstCamera = first.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(world), &firstCamera);
    firstCamera.SetEnabled(false);
    EXPECT_EQ(Camera::Main(world), &second);
    firstCamera.SetEnabled(true);
    EXPECT_EQ(Camera::Main(world), &firstCamera);
    first.SetActive(false);
    EXPECT_EQ(Camera::Main(world), &second);
    holder.SetActive(false);
    EXPECT_EQ(Camera::Main(world), nullptr);
    holder.SetActive(true);
    EXPECT_EQ(Camera::Main(world), &second);
    world.DestroyNow(nested);
    EXPECT_EQ(Camera::Main(world), nullptr);
    // Moving a camera object to the front of the roots makes it the first in hierarchy order.
    first.SetActive(true);
    SceneObject& late = world.CreateObject("Late");
    Camera& lateCamera = late.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(world), &firstCamera);
    late.transform().SetSiblingIndex(0);
    EXPECT_EQ(Camera::Main(world), &lateCamera);
}

}  // namespace
}  // namespace engine::testing
