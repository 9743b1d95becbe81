#pragma once
// A headless world that knows the game's component types, and scene text loaded into it.
#include <gtest/gtest.h>

#include <string>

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
    engine::World world{TestSettings()};

    BikeTestWorld() { RegisterGameTypes(world.types()); }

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

    template <typename T>
    T& Get(const char* path) {
        engine::SceneObject* o = world.Find(path);
        EXPECT_NE(o, nullptr) << path;
        T* t = o ? o->GetComponent<T>() : nullptr;
        EXPECT_NE(t, nullptr) << path;
        return *t;
    }

    void Tick(int frames = 1, float frameSeconds = 0.02f) {
        for (int i = 0; i < frames; ++i) world.Tick(frameSeconds);
    }
};

}  // namespace rivlo::testing
