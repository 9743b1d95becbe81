/*
 * Feeds a free-flying camera with queued keys, mouse buttons and axis values, ticks the world, and
 * reads the effect from the component's fields and its object's transform. Input has to be queued
 * before the frame that should react to it, and axis values are set back by hand when a test moves
 * on to another axis. Each test has its own isolated world, so key state and speeds do not leak
 * between tests.
 */
#include <gtest/gtest.h>

#include "engine/core/mathf.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/camera_freeflight.hpp"
#include "support/test_world.hpp"

namespace rivlo {
namespace {

using engine::KeyCode;

// The fixed step of 0.02 s makes distances easy to predict: speed times 0.02 per frame.
void Frame(engine::World& w) { w.Tick(0.02f); }

TEST(CameraFreeflight, SpeedKeysStopAtZero) {
    engine::World world(engine::testing::IsolatedWorldSettings());
    auto& cam = world.CreateObject("Cam").AddComponent<CameraFreeflight>();
    // The normal speed starts at 10, so the eleventh press would take it below zero. The release
    // and the extra frame make the next press count as a new one.
    for (int i = 0; i < 11; ++i) {
        world.input().QueueKey(KeyCode::Keypad5, true);
        Frame(world);
        world.input().QueueKey(KeyCode::Keypad5, false);
        Frame(world);
    }
    EXPECT_EQ(cam.speedNormal, 0);
    world.input().QueueKey(KeyCode::Keypad8, true);
    Frame(world);
    // One step up from the floor gives 1, which would not hold if the extra press had been
    // remembered as -1. The fast speed is untouched by these keys.
    EXPECT_EQ(cam.speedNormal, 1);
    EXPECT_EQ(cam.speedFast, 50);
}

TEST(CameraFreeflight, LookClampsPitchAndKeepsOrientationWhenReleased) {
    engine::World world(engine::testing::IsolatedWorldSettings());
    engine::SceneObject& o = world.CreateObject("Cam");
    auto& body = o.AddComponent<engine::Rigidbody>();
    body.useGravity = false;
    auto& cam = o.AddComponent<CameraFreeflight>();
    world.input().QueueMouseButton(engine::MouseButton::Right, true);
    world.input().SetAxis("Mouse Y", 100);
    world.input().SetAxis("Mouse X", 2);
    Frame(world);
    EXPECT_TRUE(body.freezeRotation());
    EXPECT_EQ(cam.rotY, 89.5f);
    // Euler angles may be reported as 270.5 instead of -89.5, and DeltaAngle treats the two as
    // equal.
    EXPECT_NEAR(engine::mathf::DeltaAngle(o.transform().localEulerAngles().x, -89.5f), 0, 1e-2f);
    // An axis value of 2 turns the camera by 10 degrees in one frame.
    EXPECT_NEAR(o.transform().localEulerAngles().y, 10, 1e-2f);

    world.input().QueueMouseButton(engine::MouseButton::Right, false);
    Frame(world);
    const engine::Quaternion held = o.transform().localRotation();
    Frame(world);
    // The body's pose goes through the physics engine, which may round the last bit.
    EXPECT_LT(engine::Angle(o.transform().localRotation(), held), 1e-3f);
}

TEST(CameraFreeflight, MovesAlongItsOwnAxesFastWithShift) {
    engine::World world(engine::testing::IsolatedWorldSettings());
    engine::SceneObject& o = world.CreateObject("Cam");
    o.transform().SetLocalEulerAngles({0, 90, 0});  // looking along +x
    o.AddComponent<CameraFreeflight>();
    world.input().SetAxis("Vertical", 1);
    Frame(world);
    EXPECT_NEAR(o.transform().position().x, 10 * 0.02f, 1e-5f);
    world.input().QueueKey(KeyCode::LeftShift, true);
    world.input().SetAxis("Vertical", 0);
    world.input().SetAxis("Horizontal", -1);
    Frame(world);
    EXPECT_NEAR(o.transform().position().z, 50 * 0.02f, 1e-4f) << "right of +x is -z; moving left goes +z";
}

}  // namespace
}  // namespace rivlo
