// The bike's camera rig: its name and detachment, which camera is live, switching by key and
// by hold button, retargeting and reset, and the speed-driven shake and field of view.
#include <string>

#include "bike/camera_controller.hpp"
#include "bike/rivlo_bike_controller.hpp"
#include "bike/ui_button_rivlo.hpp"
#include "engine/camera/camera_noise.hpp"
#include "engine/camera/virtual_camera.hpp"
#include "engine/input/input.hpp"
#include "bike_test_world.hpp"

namespace rivlo::testing {
namespace {

using engine::CameraNoise;
using engine::VirtualCamera;

// A bike with a follow and a look-at target and the shipped rig inside it; `rigFields` and
// `extraObjects` are JSON fragments.
std::string RigScene(const std::string& rigFields = "", const std::string& extraObjects = "",
                     const std::string& cameraOverrides = "") {
    // The optional fragment gets its comma here, and only when it isn't empty, so `rigFields` is
    // passed without one. `cameraOverrides` is pasted in as it is and has to bring its own leading
    // comma.
    std::string rig = R"({"component": "CameraController", "fields": {"bikeController": "Rivlo_Sport")" +
                      (rigFields.empty() ? "" : ", " + rigFields) + "}}";
    std::string cams;
    // Both cameras get the same two targets. Each entry starts with a comma because the rig's own
    // override always comes before it in the list.
    for (const char* cam : {"ChaseCamera", "SideCamera"})
        cams += std::string(R"(, {"path": ")") + cam +
                R"(", "component": "VirtualCamera", "fields": {"follow": "Rivlo_Sport/Follow", "lookAt": "Rivlo_Sport/Look"}})";
    // The bike stands at x 3 and the rig 2 above it, so the rig's world position is (3, 2, 0). The
    // bike controller is disabled, which leaves the speeds that the tests write by hand for the
    // rig to read.
    return R"({"name": "Rivlo_Sport", "position": [3, 0, 0], "components": [{"type": "RivloBikeController", "enabled": false}],
              "children": [{"name": "Follow"}, {"name": "Look"},
                {"template": "templates/camera_rig.json", "name": "Rig", "position": [0, 2, 0], "overrides": [)" +
           rig + cams + cameraOverrides + "]}]}" + (extraObjects.empty() ? "" : ", " + extraObjects);
}

// The pointers are null until a test calls `Start`, which has to come before any check or call on
// the rig.
struct RigFixture : ::testing::Test {
    BikeTestWorld w;
    CameraController* rig = nullptr;
    RivloBikeController* bike = nullptr;

    void Start(const std::string& scene) {
        w.LoadObjects(scene);
        bike = &w.Get<RivloBikeController>("Rivlo_Sport");
        // The rig is reached through the bike's reference and not by name, because it gets a new
        // name on starting up. The reference has to be filled by loading alone, as no frame has
        // run yet.
        rig = bike->bikeReferences.cameraController;
        ASSERT_NE(rig, nullptr);
        w.Tick();
    }
    // A camera counts as live when its own object is active, so switching shows up as one object
    // going on and another going off.
    bool Live(int i) const { return rig->cameras[i]->sceneObject().activeSelf(); }
};

TEST(CameraRigName, BikeNamesWithoutTheirLeadingRivlo) {
    // One underscore belongs to the prefix and the other is left over from "_Sport" once "Rivlo"
    // is cut off.
    EXPECT_EQ(CameraController::RigName("Rivlo_Sport"), "CameraController__Sport");
    EXPECT_EQ(CameraController::RigName("MyBike"), "CameraController_MyBike");
    EXPECT_EQ(CameraController::RigName("Sport"), "CameraController_Sport");
    // Only one "Rivlo" is cut, and only at the very start, so the second one stays here and the
    // trailing one stays in "MyRivlo".
    EXPECT_EQ(CameraController::RigName("RivloRivlo"), "CameraController_Rivlo");
    EXPECT_EQ(CameraController::RigName("MyRivlo"), "CameraController_MyRivlo");
}

TEST_F(RigFixture, RigDetachesKeepingItsPoseAndTakesItsBikesName) {
    Start(RigScene());
    EXPECT_EQ(rig->sceneObject().name(), "CameraController__Sport");
    EXPECT_EQ(rig->transform().parent(), nullptr);
    ExpectNear(rig->transform().position(), {3, 2, 0}, 1e-6f, "rig pose");
    // The lookup uses the bare name without a path, which works because the rig now sits at the
    // root of the world under its new name.
    EXPECT_EQ(w.world.Find("CameraController__Sport"), &rig->sceneObject());
    // The bike stands still, so the view keeps its rest angle of 60 degrees.
    EXPECT_FLOAT_EQ(rig->smoothFOV, 60);
}

TEST_F(RigFixture, OnlyTheFirstCameraIsLiveAndTargetsReturnAfterRetargeting) {
    // Speed driving is off so that nothing rewrites the noise gains from frame to frame. The gains
    // of 0.7 and 0.4 can then change only through the calls below.
    Start(RigScene(R"("driveShakeAndFOVWithSpeed": false)", "",
                   R"(, {"path": "ChaseCamera", "component": "CameraNoise", "fields": {"amplitudeGain": 0.7, "frequencyGain": 0.4}})"));
    ASSERT_EQ(rig->cameras.size(), 2u);
    EXPECT_TRUE(Live(0));
    EXPECT_FALSE(Live(1));
    EXPECT_FLOAT_EQ(rig->cameraNoise[0]->amplitudeGain, 0.7f);  // configured gains hold until a stop

    engine::Transform& follow = w.Object("Rivlo_Sport/Follow").transform();
    engine::Transform& look = w.Object("Rivlo_Sport/Look").transform();
    engine::Transform& hip = w.world.CreateObject("Hip").transform();
    // Both targets are replaced on the whole list, including the camera that is switched off, so a
    // later switch would still show the new target.
    rig->SetCameratarget(&hip, &hip);
    for (VirtualCamera* cam : rig->cameras) {
        EXPECT_EQ(cam->Follow(), &hip);
        EXPECT_EQ(cam->LookAt(), &hip);
    }
    // Retargeting also stops the shake. No frame runs between the call and these checks, so the
    // zeros come from the call itself.
    EXPECT_EQ(rig->cameraNoise[0]->amplitudeGain, 0);
    EXPECT_EQ(rig->cameraNoise[0]->frequencyGain, 0);
    EXPECT_FALSE(rig->isShaking);

    // The targets from the scene return although they were overwritten above, so the rig has to
    // remember them before the first retargeting.
    rig->resetCameratarget();
    for (VirtualCamera* cam : rig->cameras) {
        EXPECT_EQ(cam->Follow(), &follow);
        EXPECT_EQ(cam->LookAt(), &look);
    }
}

TEST_F(RigFixture, HoldButtonSwitchesEveryFrameAndTheKeyOncePerPress) {
    Start(RigScene("", R"({"name": "SwitchButton", "tag": "swichcam", "components": [{"type": "UiButton_Rivlo"}]})"));
    UiButton_Rivlo& button = w.Get<UiButton_Rivlo>("SwitchButton");
    // No field names this button. The rig finds it by the tag "swichcam", so the tag has to keep
    // this exact spelling.
    EXPECT_EQ(rig->switchCameraButton, &button);

    button.isPressed = true;
    w.Tick(3);
    button.isPressed = false;
    EXPECT_EQ(rig->currentCameraIndex, 1);  // 0 -> 1 -> 0 -> 1
    EXPECT_FALSE(Live(0));
    EXPECT_TRUE(Live(1));

    // The index is 1, the last of two cameras, so the press wraps it round to 0.
    w.world.input().QueueKey(engine::KeyCode::C, true);
    w.Tick(3);  // held for three frames
    EXPECT_EQ(rig->currentCameraIndex, 0);
    w.world.input().QueueKey(engine::KeyCode::C, false);
    // Letting the key go doesn't count as a press, and the index stays at 0.
    w.Tick(2);
    EXPECT_EQ(rig->currentCameraIndex, 0);
    EXPECT_TRUE(Live(0));
    EXPECT_FALSE(Live(1));
}

TEST_F(RigFixture, WithoutATaggedObjectTheEditorsButtonStaysAndNothingSwitchesUnasked) {
    Start(RigScene(R"("switchCameraButton": "EditorButton")",
                   R"({"name": "EditorButton", "components": [{"type": "UiButton_Rivlo"}]})"));
    // No object carries the tag in this scene, so the search finds nothing and must not overwrite
    // the button set in the field.
    EXPECT_EQ(rig->switchCameraButton, &w.Get<UiButton_Rivlo>("EditorButton"));
    w.Tick(10);
    EXPECT_EQ(rig->currentCameraIndex, 0);
    rig->switchCameraButton->isPressed = true;
    w.Tick();
    EXPECT_EQ(rig->currentCameraIndex, 1);
}

TEST(CameraRigSwitch, EmptyAndSingleCameraLists) {
    BikeTestWorld w;
    // Both rigs belong to the same bike. One has no cameras, the other has a single camera with
    // noise.
    w.LoadObjects(R"({"name": "Bike", "components": [{"type": "RivloBikeController", "enabled": false}]},
              {"name": "Empty", "components": [{"type": "CameraController", "fields": {"bikeController": "Bike"}}]},
              {"name": "Single", "components": [{"type": "CameraController", "fields": {
                 "bikeController": "Bike", "cameras": ["Single/Cam"], "driveShakeAndFOVWithSpeed": false}}],
               "children": [{"name": "Cam", "components": [{"type": "VirtualCamera"},
                 {"type": "CameraNoise", "fields": {"amplitudeGain": 1, "frequencyGain": 1}}]}]})");
    w.Tick();
    CameraController& empty = w.Get<CameraController>("CameraController_Bike");
    // With an empty list there is no next camera to wrap to and no target to set, so the three
    // calls must return without reading an element.
    empty.SwitchCamera();
    EXPECT_EQ(empty.currentCameraIndex, 0);
    empty.SetCameratarget(nullptr, nullptr);
    empty.resetCameratarget();

    CameraController* single = nullptr;
    // Both rigs take the name "CameraController_Bike", so the second one is told apart by its
    // camera list, not by name.
    w.world.ForEachObject([&](engine::SceneObject& o) {
        if (auto* c = o.GetComponent<CameraController>(); c && !c->cameras.empty()) single = c;
    });
    ASSERT_NE(single, nullptr);
    // The next index after 0 wraps back to 0. The camera must end up active even though it is both
    // the one left and the one entered, and its noise gains drop from 1 to 0 all the same.
    single->SwitchCamera();
    EXPECT_EQ(single->currentCameraIndex, 0);
    EXPECT_TRUE(single->cameras[0]->sceneObject().activeSelf());
    EXPECT_EQ(single->cameraNoise[0]->amplitudeGain, 0);
    EXPECT_EQ(single->cameraNoise[0]->frequencyGain, 0);
}

TEST_F(RigFixture, SpeedWidensTheViewAndShakesTheLiveCamera) {
    Start(RigScene());
    bike->bikeSettings.maxSpeed = 80;
    bike->localBikeVelocity = {0, 0, 65};  // halfway from the shake threshold 50 to top speed
    // The view angle is smoothed, so it needs many frames to come within a thousandth of its
    // target.
    w.Tick(100);
    CameraNoise& noise = *rig->cameraNoise[0];
    // The shake grows linearly from the threshold to top speed: (65 - 50) / (80 - 50) = 0.5,
    // applied to full gains of 1.2 and 2.
    EXPECT_NEAR(noise.amplitudeGain, 1.2f * 0.5f, 1e-5f);
    EXPECT_NEAR(noise.frequencyGain, 2.0f * 0.5f, 1e-5f);
    EXPECT_TRUE(rig->isShaking);
    // The angle grows with the share of top speed, without a threshold: 60 + 20 * 65 / 80 = 76.25
    // degrees.
    EXPECT_NEAR(rig->smoothFOV, 60 + 20 * 65.0f / 80, 1e-3f);
    EXPECT_NEAR(rig->cameras[0]->lens.fieldOfView, rig->smoothFOV, 1e-6f);

    // Below the threshold: no shake; the view narrows back smoothly, not at once.
    bike->localBikeVelocity = {0, 0, 20};
    // The shake ends within this one frame, while the angle is still on its way from 76.25 to its
    // new target of 60 + 20 * 20 / 80 = 65.
    w.Tick();
    EXPECT_EQ(noise.amplitudeGain, 0);
    EXPECT_GT(rig->smoothFOV, 65);
    w.Tick(100);
    EXPECT_NEAR(rig->smoothFOV, 65, 1e-3f);

    // A threshold at top speed never shakes; a zero top speed keeps the view at rest.
    rig->speedThresholdForShake = 80;
    // With threshold and top speed both at 80 the range between them is zero. The shake must stay
    // at 0 rather than divide by it, even at a speed of 200.
    rig->UpdateShake(200);
    EXPECT_EQ(noise.amplitudeGain, 0);
    bike->bikeSettings.maxSpeed = 0;
    // The bike still moves at 20, but a share of a zero top speed can't be formed, so the angle
    // goes back to 60.
    w.Tick(100);
    EXPECT_NEAR(rig->smoothFOV, 60, 1e-3f);

    // At full speed the driven angle would head for 80. With driving off it stays at the 60 it had
    // reached.
    rig->driveShakeAndFOVWithSpeed = false;
    bike->bikeSettings.maxSpeed = 80;
    bike->localBikeVelocity = {0, 0, 80};
    w.Tick(10);
    EXPECT_NEAR(rig->smoothFOV, 60, 1e-3f);
}

}  // namespace
}  // namespace rivlo::testing
