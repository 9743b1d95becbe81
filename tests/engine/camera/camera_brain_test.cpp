// Which virtual camera the brain shows, and how it blends when that changes.
#include "camera_fixture.hpp"

namespace engine::testing {
namespace {

// Steps a small world by hand and checks which virtual camera the brain picks and what the main
// camera shows while it changes over. Tests switch cameras by enabling, disabling or destroying
// them, and the brain takes up the change in the next tick. Fixed cameras stand at distinct
// positions, so the view's position tells which one is shown or how far a blend has come. The
// blend tests use a blend time of one second, which makes elapsed time equal to the blend
// fraction.
TEST(CameraBrain, ShowsTheEnabledCameraOfHighestPriorityMostRecentOnTies) {
    CameraScene s("priority");
    s.brain.blendStyle = CameraBlendStyle::Cut;
    VirtualCamera& low = s.Virtual("Low", 10, {1, 0, 0});
    VirtualCamera& high = s.Virtual("High", 20, {2, 0, 0});
    VirtualCamera& tie = s.Virtual("Tie", 20, {3, 0, 0});
    low.lens.fieldOfView = 45;
    s.world.Tick(1.0f / 60);
    EXPECT_EQ(s.brain.activeCamera(), &tie) << "enabled after High with the same priority";
    ExpectNear(s.view(), {3, 0, 0}, 1e-6f);

    // Going off and on again renews a camera's place among equals, so recency follows the last
    // enabling and not the order of creation.
    high.SetEnabled(false);
    high.SetEnabled(true);
    s.world.Tick(1.0f / 60);
    EXPECT_EQ(s.brain.activeCamera(), &high) << "enabled again: now the most recent";

    // An inactive object and a disabled component both take a camera out of the choice, which
    // leaves Low despite its lower priority.
    high.sceneObject().SetActive(false);
    tie.SetEnabled(false);
    s.world.Tick(1.0f / 60);
    EXPECT_EQ(s.brain.activeCamera(), &low);
    ExpectNear(s.view(), {1, 0, 0}, 1e-6f);
    EXPECT_EQ(s.camera.fieldOfView, 45) << "the live camera's lens drives the camera";

    low.priority = -5;
    tie.SetEnabled(true);
    s.world.Tick(1.0f / 60);
    EXPECT_EQ(s.brain.activeCamera(), &tie);

    tie.SetEnabled(false);
    low.SetEnabled(false);
    s.world.Tick(1.0f / 60);
    // The brain reports no camera, but the main camera keeps the pose it last had from Tie.
    EXPECT_EQ(s.brain.activeCamera(), nullptr);
    ExpectNear(s.view(), {3, 0, 0}, 1e-6f, "with no camera left the view holds");
}

TEST(CameraBrain, BlendsOverTheBlendTimeWithTheOutgoingCameraStillRunning) {
    CameraScene s("blend");
    s.brain.blendTime = 1;
    s.brain.blendStyle = CameraBlendStyle::Linear;
    Transform& bike = s.Target("Bike", {0, 0, 0});
    VirtualCamera& chase = s.Virtual("Chase", 10);
    chase.follow = &bike;
    chase.followOffset = {0, 2, -6};
    // Without damping the chase camera sits exactly at bike plus offset, so the moving end of the
    // blend can be worked out below.
    chase.positionDamping = 0;
    chase.lens.fieldOfView = 40;
    VirtualCamera& side = s.Virtual("Side", 5, {10, 2, 0});
    side.lens.fieldOfView = 80;
    // The first camera is shown at once, with no blend into it.
    s.world.Tick(0.1f);
    ExpectNear(s.view(), {0, 2, -6}, 1e-5f);

    // Switching the way a camera rig does: the old camera's object goes inactive.
    chase.sceneObject().SetActive(false);
    // Each tick adds a tenth of the blend. At frame 5 the chase end is {0, 2, -1} and t is 0.5, so
    // the view is {5, 2, -0.5} and the field of view 60.
    for (int frame = 1; frame <= 11; ++frame) {
        bike.SetPosition({0, 0, 1.0f * frame});
        s.world.Tick(0.1f);
        EXPECT_EQ(s.brain.activeCamera(), &side);
        float t = 0.1f * frame;
        // Exact values are checked only up to frame 9. Ten steps of 0.1f need not add up to
        // exactly 1, so whether frame 10 still blends is left open, and frame 11 is surely past
        // the end.
        if (frame < 10) {
            EXPECT_TRUE(s.brain.isBlending());
            Vector3 from{0, 2, -6.0f + frame};  // the chase camera kept following the bike
            ExpectNear(s.view(), from + (Vector3{10, 2, 0} - from) * t, 1e-4f);
            EXPECT_NEAR(s.camera.fieldOfView, 40 + 40 * t, 1e-3f);
        }
    }
    EXPECT_FALSE(s.brain.isBlending());
    ExpectNear(s.view(), {10, 2, 0}, 1e-6f);
    EXPECT_EQ(s.camera.fieldOfView, 80);
}

TEST(CameraBrain, EaseInOutStartsAndEndsGentlyAndCutSwitchesAtOnce) {
    CameraScene s("ease");
    // No style is set here, so this covers the default one.
    s.brain.blendTime = 1;
    VirtualCamera& a = s.Virtual("A", 10, {0, 0, 0});
    VirtualCamera& b = s.Virtual("B", 5, {10, 0, 0});
    s.world.Tick(0.25f);
    a.SetEnabled(false);
    s.world.Tick(0.25f);
    // With t = 0.25, 3t² - 2t³ = 0.1875 - 0.03125 = 0.15625. A linear blend would give 2.5 instead
    // of about 1.56.
    EXPECT_NEAR(s.view().x, 10 * 0.15625f, 1e-4f) << "smoothstep of a quarter";
    s.world.Tick(0.25f);
    EXPECT_NEAR(s.view().x, 5, 1e-4f);

    // The view is halfway to B at this point. Changing the style now must also apply to a blend
    // already under way.
    s.brain.blendStyle = CameraBlendStyle::Cut;
    a.SetEnabled(true);
    s.world.Tick(0.25f);
    EXPECT_NEAR(s.view().x, 0, 1e-6f) << "an interrupted blend ends at once with a cut";
    (void)b;
}

TEST(CameraBrain, ADestroyedTargetLeavesTheCameraWhereItWas) {
    CameraScene s("destroyed-target");
    SceneObject& hips = s.world.CreateObject("Hips");
    hips.transform().SetPosition({4, 1, 4});
    VirtualCamera& v = s.Virtual("Chase", 10);
    v.follow = &hips.transform();
    v.lookAt = &hips.transform();
    s.world.Tick(1.0f / 60);
    // The pose is taken while the target still exists and has to hold through the five ticks after
    // its destruction.
    const Vector3 before = s.view();
    const Quaternion turned = s.viewRotation();
    s.world.Destroy(hips);
    for (int i = 0; i < 5; ++i) s.world.Tick(1.0f / 60);
    EXPECT_EQ(v.follow, nullptr) << "a destroyed target reads as none";
    EXPECT_EQ(v.lookAt, nullptr);
    ExpectNear(s.view(), before, 1e-5f);
    EXPECT_LT(Angle(s.viewRotation(), turned), 1e-3f);
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

TEST(CameraBrain, ALiveCameraDestroyedMidBlendHandsOverWithoutAJump) {
    CameraScene s("destroyed-camera");
    s.brain.blendTime = 1;
    s.brain.blendStyle = CameraBlendStyle::Linear;
    VirtualCamera& a = s.Virtual("A", 10, {0, 0, 0});
    VirtualCamera& b = s.Virtual("B", 20, {10, 0, 0});
    VirtualCamera& c = s.Virtual("C", 5, {0, 0, 10});
    // Off before the first tick, so A is shown first and enabling B afterwards starts a real
    // blend.
    b.SetEnabled(false);
    s.world.Tick(0.1f);
    b.SetEnabled(true);
    s.world.Tick(0.1f);  // blending from A to B
    ASSERT_TRUE(s.brain.isBlending());
    // The outgoing end of the blend goes first, then the incoming one, which leaves C as the only
    // camera.
    s.world.Destroy(a.sceneObject());
    s.world.Tick(0.1f);
    s.world.Destroy(b.sceneObject());
    s.world.Tick(0.1f);  // B goes at the end of this frame
    const Vector3 before = s.view();
    s.world.Tick(0.1f);
    EXPECT_EQ(s.brain.activeCamera(), &c);
    // A and B both lie at z = 0 and C at z = 10, so a jump straight to C would move the view by at
    // least 10.
    EXPECT_LT(Distance(before, s.view()), 2.0f) << "blends on from where the view was";
    // Twelve steps of 0.1 s outlast the one-second blend, so the view must have arrived at C.
    for (int i = 0; i < 12; ++i) s.world.Tick(0.1f);
    ExpectNear(s.view(), {0, 0, 10}, 1e-5f);
}

}  // namespace
}  // namespace engine::testing
