#pragma once
// A headless world that knows the game's component types and the shipped templates under
// assets/, scene text loaded into it, and small checks on poses. Each test has its own
// settings file, so tests stay apart under parallel ctest.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/quaternion.hpp"
#include "engine/core/vector.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"
#include "game_registry.hpp"
#include "support/test_world.hpp"

namespace rivlo::testing {

inline engine::WorldSettings TestSettings() {
    engine::WorldSettings s = engine::testing::IsolatedWorldSettings();
    s.assetRoot = RIVLO_SOURCE_DIR "/assets";  // the shared bike template lives there
    return s;
}

struct BikeTestWorld {
    engine::World world;

    BikeTestWorld() : BikeTestWorld(TestSettings()) {}
    explicit BikeTestWorld(const engine::WorldSettings& settings) : world(settings) {
        RegisterGameTypes(world.types());
    }

    // Reads the scene text and makes its objects live; false with the reader's message otherwise.
    bool Load(const std::string& text, std::string& error) {
        engine::SceneFileContent content;
        if (!engine::ReadSceneText(world, text, "test.scene.json", content, error)) return false;
        for (engine::SceneObject* root : content.roots) world.AttachRoot(*root);
        for (engine::SceneObject* root : content.roots) world.Awaken(*root);
        return true;
    }

    void Load(const std::string& text) {
        std::string error;
        ASSERT_TRUE(Load(text, error)) << error;
    }
    // Objects given as the inside of a scene's "objects" array.
    void LoadObjects(const std::string& objects) { Load(R"({"objects": [)" + objects + "]}"); }

    // A missing object or component fails the test and ends it (gtest reports the exception),
    // rather than handing back a reference to nothing.
    engine::SceneObject& Object(const char* path) {
        engine::SceneObject* o = world.Find(path);
        if (o == nullptr) Stop(std::string("no object ") + path);
        return *o;
    }
    template <typename T>
    T& Get(const char* path) {
        T* t = Object(path).GetComponent<T>();
        if (t == nullptr) Stop(std::string("no such component on ") + path);
        return *t;
    }

    void Tick(int frames = 1, float frameSeconds = 0.02f) {
        for (int i = 0; i < frames; ++i) world.Tick(frameSeconds);
    }
    int CountNamed(const std::string& name) const {
        int n = 0;
        world.ForEachObject([&](engine::SceneObject& o) { n += o.name() == name && !o.destroyed(); });
        return n;
    }

private:
    [[noreturn]] static void Stop(const std::string& why) {
        ADD_FAILURE() << why;
        throw std::runtime_error(why);
    }
};

inline void ExpectNear(engine::Vector3 a, engine::Vector3 b, float tolerance, const std::string& what = "") {
    EXPECT_LE(engine::Distance(a, b), tolerance) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                                  << b.x << ", " << b.y << ", " << b.z << ")";
}

// Angle between two rotations, degrees.
inline float AngleBetween(engine::Quaternion a, engine::Quaternion b) {
    const float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2 * std::acos(std::fmin(1.0f, d)) * 57.29578f;
}

}  // namespace rivlo::testing
