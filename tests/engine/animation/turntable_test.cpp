// A turntable turns its object steadily about its own axis, with the frame time, from the pose
// it was given.
#include <gtest/gtest.h>

#include "engine/animation/turntable.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "support/test_world.hpp"

namespace engine {
namespace {

TEST(Turntable, TurnsAboutItsOwnAxisAtItsRate) {
    World world(testing::IsolatedWorldSettings());
    SceneObject& platform = world.CreateObject("Platform");
    platform.transform().SetRotation(Quaternion::Euler(0, 0, 90));  // lying on its side: its up is world -x
    auto& table = platform.AddComponent<Turntable>();
    table.degreesPerSecond = 30;
    for (int i = 0; i < 50; ++i) world.Tick(0.02f);  // one second
    const Quaternion expected = Quaternion::Euler(0, 0, 90) * Quaternion::AngleAxis(30, Vector3::Up());
    EXPECT_GT(std::abs(Dot(platform.transform().rotation(), expected)), 0.99999f);
    EXPECT_LT(Distance(platform.transform().up(), Quaternion::Euler(0, 0, 90) * Vector3::Up()), 1e-4f) << "the axis stays put";
}

}  // namespace
}  // namespace engine
