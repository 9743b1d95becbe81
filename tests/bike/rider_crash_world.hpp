/*
 * Builds a complete game world without a window for tests, and compares positions and rotations
 * with tolerances. Constructing a CrashWorld registers the game's types and fixes the physics
 * step, which has to come before any scene text naming those types is loaded. A test then loads
 * objects, fetches them by path, changes their state and ticks the world. Lookups that find
 * nothing are reported as test failures with the path that was asked for.
 */
#pragma once
// A headless world for the rider, crash and camera scenarios: the game's types, the shipped
// templates under assets/, scene text loaded into it, and small checks on poses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/quaternion.hpp"
#include "engine/core/vector.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"
#include "game_registry.hpp"

namespace rivlo::testing {

inline engine::WorldSettings CrashWorldSettings() {
    engine::WorldSettings s;
    // Settings go to the temporary folder, so a test run does not depend on a player's settings
    // file.
    s.settingsFile = ::testing::TempDir() + "/rivlo-rider-test-settings.json";
    s.assetRoot = RIVLO_SOURCE_DIR "/assets";
    return s;
}

struct CrashWorld {
    engine::World world{CrashWorldSettings()};

    CrashWorld() {
        RegisterGameTypes(world.types());
        world.time().SetFixedDeltaTime(0.02f);
    }

    // Takes the object list without its enclosing brackets and adds them. A parse error ends only
    // this function, not the calling test.
    void Load(const std::string& objects) {
        engine::SceneFileContent content;
        std::string error;
        const std::string text = R"({"objects": [)" + objects + "]}";
        ASSERT_TRUE(engine::ReadSceneText(world, text, "test.scene.json", content, error)) << error;
        for (engine::SceneObject* root : content.roots) world.AttachRoot(*root);
        // Awakened in a second pass, once every root is attached, so an object can refer to one
        // that comes later in the text.
        for (engine::SceneObject* root : content.roots) world.Awaken(*root);
    }

    engine::SceneObject& Object(const char* path) {
        engine::SceneObject* o = world.Find(path);
        if (o == nullptr) ADD_FAILURE() << "no object " << path;
        return *o;
    }
    template <typename T>
    T& Get(const char* path) {
        T* t = Object(path).GetComponent<T>();
        if (t == nullptr) ADD_FAILURE() << "no component on " << path;
        return *t;
    }
    void Tick(int frames = 1, float dt = 0.02f) {
        for (int i = 0; i < frames; ++i) world.Tick(dt);
    }
    int CountNamed(const std::string& name) const {
        int n = 0;
        // Objects already marked destroyed are skipped even while the world still lists them.
        world.ForEachObject([&](engine::SceneObject& o) { n += o.name() == name && !o.destroyed(); });
        return n;
    }
};

inline void ExpectNear(engine::Vector3 a, engine::Vector3 b, float tolerance, const std::string& what = "") {
    EXPECT_LE(engine::Distance(a, b), tolerance) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                                  << b.x << ", " << b.y << ", " << b.z << ")";
}

// Angle between two rotations, degrees.
inline float AngleBetween(engine::Quaternion a, engine::Quaternion b) {
    // The absolute value is needed because q and -q are the same rotation. Rounding can push the
    // product just above 1, where acos gives NaN, hence the cap. For a quarter turn d is 0.7071,
    // acos gives 45 degrees, and doubling makes 90.
    const float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2 * std::acos(std::fmin(1.0f, d)) * 57.29578f;
}

}  // namespace rivlo::testing
