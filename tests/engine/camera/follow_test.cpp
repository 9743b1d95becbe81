// The damped follow and look-at of a chase camera: convergence, smoothness, frame-rate
// independence and teleports.
#include <cmath>

#include "camera_fixture.hpp"
#include "engine/core/mathf.hpp"

namespace engine::testing {
namespace {

// Moves a target along known paths and measures how the damped chase camera behind it responds.
// The shared setup gives one camera a target to follow and look at, with fixed offsets and the
// default damping. Each test sets the target's pose before a tick and reads the view after it,
// mostly at 60 steps per second. The first tick places the camera at its goal without damping, so
// tests run it before they disturb anything.
struct Chase : CameraScene {
    Transform& bike;
    VirtualCamera& cam;
    explicit Chase(const char* name)
        : CameraScene(name), bike(Target("Bike", {0, 0, 0})), cam(Virtual("Chase", 10)) {
        cam.follow = &bike;
        cam.lookAt = &bike;
        cam.followOffset = {0, 2, -6};
        cam.lookAtOffset = {0, 1, 0};
    }
    // Applies only the target's yaw to the offset, so pitch and roll do not move the goal. The
    // offset is written out here and does not follow later changes to followOffset.
    Vector3 Goal() const { return bike.position() + Quaternion::AngleAxis(bike.eulerAngles().y, Vector3::Up()) * Vector3{0, 2, -6}; }
};

TEST(CameraFollow, ANewOffsetIsReachedSmoothlyWithoutOvershoot) {
    Chase s("converge");
    s.world.Tick(1.0f / 60);
    ExpectNear(s.view(), {0, 2, -6}, 1e-5f, "the first frame starts at the goal");
    s.cam.followOffset = {0, 4, -10};
    float last = Distance(s.view(), {0, 4, -10});
    // The offset moved by 2 up and 4 back, so the start is about 4.47. After one frame more than
    // 4.25 of it must remain.
    const float start = last;
    s.world.Tick(1.0f / 60);
    EXPECT_GT(Distance(s.view(), {0, 4, -10}), 0.95f * start) << "no jump in the first frame";
    for (int i = 0; i < 180; ++i) {
        s.world.Tick(1.0f / 60);
        float d = Distance(s.view(), {0, 4, -10});
        // The distance may never grow from one frame to the next, which would show an overshoot or
        // a swing.
        EXPECT_LE(d, last + 1e-6f) << "closes in steadily, frame " << i;
        last = d;
    }
    EXPECT_LT(last, 1e-3f);
    Vector3 toBike = (Vector3{0, 1, 0} - s.view()).Normalized();
    EXPECT_GT(Dot(s.viewRotation() * Vector3::Forward(), toBike), 1 - 1e-5f) << "looking at the bike";
}

TEST(CameraFollow, ASteadySpeedIsNotTrailedAndBrakingIsSmoothed) {
    Chase s("steady");
    s.world.Tick(1.0f / 60);
    Vector3 speed{0, 0, 20};
    for (int i = 0; i < 240; ++i) {
        // Speeds up from rest to 20 m/s over the first second, then cruises.
        float t = (i + 1) / 60.0f;
        // The two pieces meet at t = 1 with the same position, 10, and the same speed, 20, so the
        // path itself has no jolt.
        float z = t < 1 ? 10 * t * t : 10 + 20 * (t - 1);
        s.bike.SetPosition({0, 0, z});
        s.world.Tick(1.0f / 60);
    }
    ExpectNear(s.view(), s.Goal(), 1e-3f, "no lag behind a bike at a steady speed");

    // A hard stop: the camera runs on a little and settles back, never jerking.
    Vector3 stopped = s.bike.position();
    float maxStep = 0;
    Vector3 prev = s.view();
    for (int i = 0; i < 180; ++i) {
        s.world.Tick(1.0f / 60);
        maxStep = std::max(maxStep, Distance(prev, s.view()));
        prev = s.view();
    }
    (void)speed;
    // At 20 m/s the bike covered a third of a metre per frame, which is the most the camera may
    // move while it settles.
    EXPECT_LT(maxStep, 20.0f / 60 + 1e-3f) << "never faster than the bike was";
    ExpectNear(s.view(), stopped + Vector3{0, 2, -6}, 1e-3f);
}

// Rides a curve (speeding up, turning, bumping) and returns the view after three seconds.
CameraState RideCurve(float fps) {
    // The two rates get different names and so different settings files.
    Chase s(fps > 45 ? "curve60" : "curve30");
    const int frames = static_cast<int>(std::lround(3 * fps));
    // Frame 0 sets the pose at t = 0 and the last index is included, so both rates end at t = 3:
    // after 90 steps at 30 fps and 180 at 60 fps.
    for (int i = 0; i <= frames; ++i) {
        float t = static_cast<float>(i) / fps;
        float yaw = 40 * t * t;                                  // turning harder and harder
        Vector3 p{8 * std::sin(t), 0.05f * std::sin(9 * t), 12 * t + 2 * t * t};
        s.bike.SetPositionAndRotation(p, Quaternion::Euler(0, yaw, 0));
        s.world.Tick(1 / fps);
    }
    return s.brain.output();
}

TEST(CameraFollow, ThirtyAndSixtyFramesPerSecondLandTogether) {
    CameraState at30 = RideCurve(30);
    CameraState at60 = RideCurve(60);
    EXPECT_LT(Distance(at30.position, at60.position), 0.015f);
    EXPECT_LT(Angle(at30.rotation, at60.rotation), 0.1f);
}

TEST(CameraFollow, ATeleportedTargetTakesTheCameraAlongAndANewTargetIsPannedTo) {
    Chase s("teleport");
    s.world.Tick(1.0f / 60);
    s.bike.SetPosition({100, 0, 50});  // a bike reset to its start
    s.world.Tick(1.0f / 60);
    // The goal jumped by over 100 units within one frame, and the camera must already be there
    // instead of gliding after it.
    ExpectNear(s.view(), s.Goal(), 1e-4f);

    Transform& hips = s.Target("Hips", {101, 1, 51});
    // Handing over to another target is not treated as a teleport, although the goal shifts by {1,
    // 1, 1} between two frames. The camera glides over that distance of about 1.7.
    s.cam.SetFollow(&hips);
    s.cam.SetLookAt(&hips);
    Vector3 before = s.view();
    s.world.Tick(1.0f / 60);
    EXPECT_LT(Distance(before, s.view()), 0.1f) << "a new target is approached, not jumped to";
    for (int i = 0; i < 240; ++i) s.world.Tick(1.0f / 60);
    ExpectNear(s.view(), hips.position() + Vector3{0, 2, -6}, 1e-3f);
}

TEST(CameraFollow, ATargetAtABrokenPositionIsIgnoredUntilItRecovers) {
    Chase s("nan");
    s.world.Tick(1.0f / 60);
    const Vector3 held = s.view();
    s.bike.SetPosition({std::nanf(""), 0, 0});
    for (int i = 0; i < 3; ++i) s.world.Tick(1.0f / 60);
    // A tolerance of 0 means not the slightest drift, and a NaN that reached the view would fail
    // here too.
    ExpectNear(s.view(), held, 0, "the camera holds");
    s.bike.SetPosition({0, 0, 1});
    // Four seconds let the camera settle. It can do so only if no NaN stayed behind in the state
    // its damping carries between frames.
    for (int i = 0; i < 240; ++i) s.world.Tick(1.0f / 60);
    ExpectNear(s.view(), {0, 2, -5}, 1e-3f, "and follows again, with finite numbers");
}

TEST(CameraFollow, ATumblingTargetDoesNotSwingTheCameraAround) {
    Chase s("tumble");
    s.bike.SetRotation(Quaternion::Euler(0, 90, 0));
    s.world.Tick(1.0f / 60);
    ExpectNear(s.view(), {-6, 2, 0}, 1e-4f, "behind a target facing +x");
    for (int i = 0; i < 120; ++i) {
        // Nose up past 60 degrees while spinning: no yaw to follow.
        s.bike.SetRotation(Quaternion::Euler(-75, 90 + 9.0f * i, 30));
        s.world.Tick(1.0f / 60);
    }
    // The spin covers almost three full turns, yet the camera stays where the last usable yaw of
    // 90 degrees put it.
    ExpectNear(s.view(), {-6, 2, 0}, 1e-3f);
}

}  // namespace
}  // namespace engine::testing
