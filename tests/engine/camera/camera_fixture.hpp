/*
 * Builds the world that the camera tests step by hand: a main camera object carrying Camera and
 * CameraBrain, to which tests add virtual cameras and targets. Tests change those between ticks
 * and read the result back from the main camera's transform.
 */
#pragma once
// A world with a main camera (Camera and CameraBrain) and helpers for virtual cameras and
// targets.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/camera/camera.hpp"
#include "engine/camera/camera_brain.hpp"
#include "engine/camera/camera_noise.hpp"
#include "engine/camera/virtual_camera.hpp"
#include "engine/scene/world.hpp"

namespace engine::testing {

// The name goes into the settings path, so worlds with different names do not share a settings
// file.
inline WorldSettings CameraWorldSettings(const std::string& name) {
    WorldSettings s;
    s.settingsFile = ::testing::TempDir() + "/rivlo-camera-" + name + "-settings.json";
    return s;
}

// The references point into the world, so it must stay the first member: it is built before they
// are bound and destroyed last.
struct CameraScene {
    World world;
    SceneObject& mainCamera;
    Camera& camera;
    CameraBrain& brain;

    explicit CameraScene(const std::string& name)
        : world(CameraWorldSettings(name)),
          mainCamera(world.CreateObject("MainCamera")),
          camera(mainCamera.AddComponent<Camera>()),
          brain(mainCamera.AddComponent<CameraBrain>()) {}

    VirtualCamera& Virtual(const char* name, int priority, Vector3 position = {}) {
        SceneObject& o = world.CreateObject(name);
        o.transform().SetPosition(position);
        VirtualCamera& v = o.AddComponent<VirtualCamera>();
        // Set after the component is added, so a camera can already be enabled before it has its
        // priority.
        v.priority = priority;
        return v;
    }
    Transform& Target(const char* name, Vector3 position) {
        Transform& t = world.CreateObject(name).transform();
        t.SetPosition(position);
        return t;
    }
    Vector3 view() const { return mainCamera.transform().position(); }
    Quaternion viewRotation() const { return mainCamera.transform().rotation(); }
};

// Makes a new profile on each call, so changing one camera's shake does not alter another's.
inline std::shared_ptr<NoiseProfile> Shake() {
    auto p = std::make_shared<NoiseProfile>();
    p->positionAmplitude = {0.1f, 0.1f, 0.05f};
    p->rotationAmplitude = {2, 2, 1};
    p->frequency = 3;
    return p;
}

// Compares each axis by itself. A tolerance of 0 demands equal values, and NaN fails at any
// tolerance.
inline void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const char* what = "") {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

}  // namespace engine::testing
