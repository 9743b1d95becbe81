// Every shipped scene, template and input script reads as the game reads it, with nothing
// logged: what `rivlo validate` checks, over the whole assets folder.
#include <algorithm>
#include <filesystem>
#include <vector>

#include "demo_world.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/template.hpp"

namespace rivlo::testing {
namespace {

// Reads each scene, template and input script in the assets folder through the engine's own
// readers, and fails on a returned error or a logged problem. FilesIn lists one folder's files by
// extension and sorts them, because directory order is unspecified and failures should come in a
// steady order. The second test goes through the world's scene manager by name, with a Tick
// between asking for a scene and checking it.
std::vector<std::filesystem::path> FilesIn(const char* folder, const char* extension) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(RIVLO_SOURCE_DIR "/assets/") + folder))
        if (entry.path().extension() == extension) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

struct ShippedAssets : ::testing::Test, DemoWorld {};

TEST_F(ShippedAssets, ScenesTemplatesAndScriptsReadWithoutProblems) {
    const auto scenes = FilesIn("scenes", ".json");
    EXPECT_GE(scenes.size(), 2u);
    for (const auto& file : scenes) {
        engine::SceneFileContent content;
        std::string error;
        EXPECT_TRUE(engine::ReadSceneFile(world, file, content, error)) << error;
        // The roots were read but not attached to the world, so they are dropped before the next
        // file is read.
        engine::DiscardDormant(world, content.roots);
    }
    for (const auto& file : FilesIn("templates", ".json")) {
        std::string error;
        EXPECT_NE(engine::ReadTemplateFile(world, file, error), nullptr) << error;
    }
    for (const auto& file : FilesIn("inputs", ".txt")) {
        engine::InputScript s;
        std::string error;
        EXPECT_TRUE(s.Load(file, error)) << error;
    }
    // A reader can succeed and still log something, so the log is checked apart from the returned
    // errors.
    EXPECT_EQ(Problems(), "");
}

TEST_F(ShippedAssets, TheBuildListNamesTheMenuAndTheRidingScene) {
    world.scenes().LoadScene("menu");
    world.Tick(1.0f / kFps);
    EXPECT_EQ(world.scenes().activeSceneName(), "menu");
    world.scenes().LoadScene("ride");
    world.Tick(1.0f / kFps);
    EXPECT_EQ(world.scenes().activeSceneName(), "ride");
    EXPECT_EQ(Problems(), "");
}

}  // namespace
}  // namespace rivlo::testing
