// The Perlin noise and the camera's noise stage.
#include <cmath>

#include "camera_fixture.hpp"
#include "engine/camera/perlin_noise.hpp"

namespace engine::testing {
namespace {

// Checks the noise at the whole numbers first, where it must be exactly zero, then walks x in
// steps of 1/64 up to about 312 to gather the largest value and the largest jump.
TEST(PerlinNoise, IsZeroOnTheLatticeBoundedSmoothAndRepeating) {
    float maxAbs = 0, maxStep = 0;
    for (int i = -200; i <= 200; ++i) {
        EXPECT_EQ(PerlinNoise1D(static_cast<float>(i)), 0.0f);
        EXPECT_EQ(PerlinNoise3D({static_cast<float>(i), 3, -7}), 0.0f);
    }
    // Start from the value at 0, so that the first jump measured is the one from 0 to 1/64.
    float prev = PerlinNoise1D(0);
    for (int i = 1; i < 20000; ++i) {
        float x = static_cast<float>(i) / 64;  // exact, and so is x + the period
        float v = PerlinNoise1D(x);
        // Unequal factors keep the 3D samples off a single axis, so all three coordinates change
        // along the walk.
        float v3 = PerlinNoise3D({x * 0.7f, x * 0.3f + 0.5f, -x * 0.2f});
        maxAbs = std::max({maxAbs, std::fabs(v), std::fabs(v3)});
        maxStep = std::max(maxStep, std::fabs(v - prev));
        prev = v;
        EXPECT_EQ(PerlinNoise1D(x), PerlinNoise1D(x + kPerlin1DPeriod)) << x;
    }
    EXPECT_LE(maxAbs, 1.0f);
    EXPECT_GT(maxAbs, 0.3f) << "not flat";
    // A step of 1/64 with a jump below 0.1 bounds the average slope between samples at 6.4.
    EXPECT_LT(maxStep, 0.1f) << "continuous: small steps for small moves";
    EXPECT_NE(PerlinNoise1D(0.5f), PerlinNoise1D(1.5f));
}

// A scene with one shaking camera. The noise reference is set up from cam, so cam must stay
// declared before it.
struct Shaky : CameraScene {
    VirtualCamera& cam;
    CameraNoise& noise;
    explicit Shaky(const char* name)
        : CameraScene(name), cam(Virtual("Chase", 10, {0, 2, -6})), noise(cam.sceneObject().AddComponent<CameraNoise>()) {
        noise.profile = Shake();
    }
};

TEST(CameraNoise, GainZeroGivesAStillViewAndTheShakeIsTheSameEveryRun) {
    Shaky still("noise-still");
    still.noise.amplitudeGain = 0;
    for (int i = 0; i < 120; ++i) {
        still.world.Tick(1.0f / 60);
        // The tolerance is zero: a gain of 0 must leave the view exactly on the shot.
        ExpectNear(still.view(), {0, 2, -6}, 0.0f);
        EXPECT_EQ(still.viewRotation(), Quaternion::Identity());
    }

    Shaky a("noise-a"), b("noise-b");
    float moved = 0;
    for (int i = 0; i < 120; ++i) {
        a.world.Tick(1.0f / 60);
        b.world.Tick(1.0f / 60);
        EXPECT_EQ(a.view(), b.view()) << "deterministic, frame " << i;
        EXPECT_EQ(a.viewRotation(), b.viewRotation());
        moved = std::max(moved, Distance(a.view(), {0, 2, -6}));
        EXPECT_LE(Distance(a.view(), {0, 2, -6}), 0.16f) << "within the profile's amplitude";
    }
    EXPECT_GT(moved, 0.01f) << "it does shake";
    ExpectNear(a.cam.transform().position(), {0, 2, -6}, 0.0f, "the shake never feeds back into the shot");

    // Halving the amplitude gain halves the shake; the frequency gain sets how fast it runs.
    Shaky half("noise-half"), fast("noise-fast");
    // Both run 30 ticks of 1/60 s. At twice the frequency, fast covers 0.5 * 2 = 1 s of noise,
    // which ref reaches after 60 ticks.
    half.noise.amplitudeGain = 0.5f;
    fast.noise.frequencyGain = 2;
    for (int i = 0; i < 30; ++i) {
        half.world.Tick(1.0f / 60);
        fast.world.Tick(1.0f / 60);
    }
    Shaky ref("noise-ref");
    for (int i = 0; i < 60; ++i) {
        ref.world.Tick(1.0f / 60);
        // At i == 29 ref has also ticked 30 times. The rest position is subtracted because the
        // gain scales only the offset from it.
        if (i == 29) ExpectNear(half.view() - Vector3{0, 2, -6}, (ref.view() - Vector3{0, 2, -6}) * 0.5f, 1e-5f);
    }
    ExpectNear(fast.view(), ref.view(), 1e-4f, "twice the frequency: one second of noise in half a second");

    Shaky slow("noise-30fps");
    // 30 ticks of 1/30 s add up to the same second as ref's 60 ticks.
    for (int i = 0; i < 30; ++i) slow.world.Tick(1.0f / 30);
    ExpectNear(slow.view(), ref.view(), 1e-4f, "the noise runs on time, not on frames");
}

}  // namespace
}  // namespace engine::testing
