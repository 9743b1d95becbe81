// Splines as scene data: a container component read from a scene file, placed by its object.
#include <gtest/gtest.h>

#include "engine/scene/scene_fixture.hpp"
#include "engine/scene/transform.hpp"
#include "engine/splines/spline_container_component.hpp"

namespace engine::testing {
namespace {

// Loads a one-object scene from JSON text and checks the knots that its component parsed, then the
// matrix that places them, before and after the object moves.
TEST(SplineContainerComponent, ReadsItsSplinesFromTheSceneAndFollowsItsTransform) {
    World world(TestWorldSettings("splines"));
    LoadSceneText(world, R"({"objects": [{"name": "Road", "position": [10, 0, 0], "rotation": [0, 90, 0],
        "components": [{"type": "SplineContainer", "fields": {"splines": [
            {"closed": true, "knots": [{"position": [0, 0, 0]}, {"position": [4, 0, 0], "tangentIn": [-1, 0, 0]},
                                       {"position": [4, 0, 4], "rotation": [0, 0, 0, 2]}]},
            {"knots": [{"position": [0, 1, 0]}]}]}}]}]})");
    auto* c = world.Find("Road")->GetComponent<SplineContainerComponent>();
    ASSERT_NE(c, nullptr);
    const SplineContainer& container = c->container();
    ASSERT_EQ(container.Count(), 2);
    const Spline& loop = container.Splines()[0];
    EXPECT_TRUE(loop.Closed());
    ASSERT_EQ(loop.Count(), 3);
    EXPECT_EQ(loop[1].tangentIn, Vector3(-1, 0, 0));
    // The scene gives (0, 0, 0, 2), which has length 2; divided by that it is the identity.
    EXPECT_EQ(loop[2].rotation, Quaternion::Identity()) << "rotations are normalised";
    // A turn of 90 degrees about y takes local (4, 0, 0) to (0, 0, -4), and the object's position
    // adds 10 to x.
    EXPECT_NEAR(Distance(container.LocalToWorld().MultiplyPoint3x4(loop[1].position), {10, 0, -4}), 0, 1e-5f);

    world.Find("Road")->transform().SetPosition({0, 0, 0});
    // container() is called again after the move, while loop is the reference taken before it: the
    // knots stay local and only the matrix changes.
    EXPECT_NEAR(Distance(c->container().LocalToWorld().MultiplyPoint3x4(loop[1].position), {0, 0, -4}), 0, 1e-5f)
        << "the matrix follows the moved object";
}

}  // namespace
}  // namespace engine::testing
