// A camera rig written as a scene file: a main camera with its brain, a chase and a side camera
// with an inline noise profile.
#include "camera_fixture.hpp"
#include "engine/scene/scene_file.hpp"

namespace engine::testing {
namespace {

// Reads a rig from JSON text, puts its objects into a world and checks both the fields that were
// read and the picture they lead to. Reading only yields the root objects; they must then be
// attached and awakened before a tick can move the main camera. The expected poses follow from the
// numbers in the text.
TEST(CameraSceneFile, LoadsARigAndShowsItsCameras) {
    World world(CameraWorldSettings("file"));
    const char* text = R"({"objects": [
      {"name": "Main", "components": [{"type": "Camera"}, {"type": "CameraBrain", "fields": {"blendTime": 0, "blendStyle": "Cut"}}]},
      {"name": "Bike", "position": [0, 0, 10], "rotation": [0, 90, 0]},
      {"name": "Rig", "children": [
        {"name": "Chase", "components": [
          {"type": "VirtualCamera", "fields": {"priority": 12, "follow": "Bike", "lookAt": "Bike",
            "lens": {"fieldOfView": 70}, "followOffset": [0, 2, -6], "bindingMode": "TargetYaw",
            "positionDamping": 0.3, "lookAtOffset": [0, 1, 0]}},
          {"type": "CameraNoise", "fields": {"amplitudeGain": 0, "frequencyGain": 0.5,
            "profile": {"rotationAmplitude": [1, 1, 0], "frequency": 2}}}]},
        {"name": "Side", "position": [5, 1, 10], "components": [{"type": "VirtualCamera", "fields": {"priority": 11}}]}]}]})";
    SceneFileContent content;
    std::string error;
    ASSERT_TRUE(ReadSceneText(world, text, "rig.json", content, error)) << error;
    // Two passes, so all roots are in the world before the first one wakes. The chase camera sits
    // under Rig but names Bike, which is another root.
    for (SceneObject* o : content.roots) world.AttachRoot(*o);
    for (SceneObject* o : content.roots) world.Awaken(*o);

    auto* chase = world.Find("Rig/Chase")->GetComponent<VirtualCamera>();
    ASSERT_NE(chase, nullptr);
    ASSERT_NE(chase->noise(), nullptr);
    ASSERT_NE(chase->noise()->profile, nullptr);
    EXPECT_EQ(chase->noise()->profile->frequency, 2);
    EXPECT_EQ(chase->noise()->frequencyGain, 0.5f);
    // Side has no CameraNoise beside it, so its noise reads as null.
    EXPECT_EQ(world.Find("Rig/Side")->GetComponent<VirtualCamera>()->noise(), nullptr);
    EXPECT_EQ(chase->bindingMode, FollowBinding::TargetYaw);

    world.Tick(1.0f / 60);
    Transform& main = world.Find("Main")->transform();
    // The bike stands at {0, 0, 10} with a yaw of 90 degrees, which turns the offset {0, 2, -6}
    // into {-6, 2, 0}. The amplitude gain of 0 keeps the shake out of the result, and the first
    // frame starts at the goal in spite of the damping.
    ExpectNear(main.position(), {-6, 2, 10}, 1e-4f, "behind the bike, which faces +x");
    Camera* camera = world.Find("Main")->GetComponent<Camera>();
    EXPECT_EQ(camera->fieldOfView, 70);
    Matrix4x4 view = camera->worldToCameraMatrix();
    ExpectNear(view.MultiplyPoint3x4(main.position()), {0, 0, 0}, 1e-5f, "the eye at the view origin");
    // The bike's position plus the look-at offset. It lies about 6.1 units from the eye, hence the
    // bound of 5 on z below.
    Vector3 aim = view.MultiplyPoint3x4({0, 1, 10});
    EXPECT_NEAR(aim.x, 0, 1e-4f);
    EXPECT_NEAR(aim.y, 0, 1e-4f);
    EXPECT_GT(aim.z, 5) << "the look-at point straight ahead";

    // Leaves Side as the only candidate. With a cut and a blend time of 0, one tick is enough to
    // show it fully.
    chase->sceneObject().SetActive(false);
    world.Tick(1.0f / 60);
    ExpectNear(main.position(), {5, 1, 10}, 1e-5f, "the side camera takes over");
}

}  // namespace
}  // namespace engine::testing
