#pragma once
// Loading a small scene from text and making it live, for the UI tests.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"
#include "support/test_world.hpp"

namespace engine::ui_test {

inline WorldSettings TestSettings() {
    WorldSettings s = testing::IsolatedWorldSettings();
    return s;
}

// Empty string when the scene went live, else the reader's message.
inline std::string LoadLive(World& world, const std::string& json) {
    SceneFileContent content;
    std::string error;
    if (!ReadSceneText(world, json, "ui-test.json", content, error)) return error;
    for (SceneObject* o : content.roots) world.AttachRoot(*o);
    for (SceneObject* o : content.roots) world.Awaken(*o);
    return {};
}

}  // namespace engine::ui_test
