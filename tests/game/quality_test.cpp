// The quality button: its label, the stored choice across scene starts and process restarts.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/scene/scene_file.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/world.hpp"
#include "engine/settings/quality_levels.hpp"
#include "engine/settings/stored_settings.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game_registry.hpp"

namespace rivlo {
namespace {

// The text sits on a child of the button's object, which label() looks up as Quality/Label.
const char* kScene = R"({"objects": [{"name": "Quality",
  "components": [{"type": "Button"}, {"type": "QualitySC"}],
  "children": [{"name": "Label", "components": [{"type": "Text"}]}]}]})";

// The folder carries the running test's name, so tests in this file do not read each other's
// stored level.
std::filesystem::path SettingsFile() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::filesystem::path(::testing::TempDir()) / "rivlo-quality" / info->name() / "settings.json";
}

// One run of the game: a world with the quality button's scene started.
struct GameRun {
    engine::World world;
    explicit GameRun(const std::filesystem::path& settings) : world(Settings(settings)) {
        // The types must be known before the scene text is read, because it names the game's own
        // QualitySC component.
        RegisterGameTypes(world.types());
        engine::SceneFileContent content;
        std::string error;
        EXPECT_TRUE(engine::ReadSceneText(world, kScene, "quality.json", content, error)) << error;
        // All roots are attached before the first one is awakened, so a component that looks for
        // another object on waking can find it.
        for (auto* o : content.roots) world.AttachRoot(*o);
        for (auto* o : content.roots) world.Awaken(*o);
        world.Tick(1.0f / 60);
    }
    // Static because it runs in the initializer of world, before the object is complete.
    static engine::WorldSettings Settings(const std::filesystem::path& file) {
        engine::WorldSettings s;
        s.settingsFile = file;
        return s;
    }
    std::string label() { return world.Find("Quality/Label")->GetComponent<engine::Text>()->text; }
    void Press() { world.Find("Quality")->GetComponent<engine::Button>()->Press(); }
};

TEST(QualityButton, LabelShowsCurrentAndNextAndAPressStoresTheChoice) {
    auto file = SettingsFile();
    // Removes what an earlier run stored, so the first start finds no level.
    std::filesystem::remove_all(file.parent_path());
    {
        GameRun run(file);
        EXPECT_EQ(run.world.quality().current(), 2) << "no stored value: the engine's level stays";
        // Level 2 is the last one, so the next choice wraps round to Low at index 0.
        EXPECT_EQ(run.label(), "Quality: High\nNext: Low");
        run.Press();
        EXPECT_EQ(run.world.quality().currentName(), "Low");
        EXPECT_EQ(run.label(), "Quality: Low\nNext: Medium");
        // The default of -1 tells a missing value apart from the stored level 0.
        EXPECT_EQ(run.world.settings().GetInt("QualityLevel", -1), 0);
        // This moves from Low to Medium. The block then ends, which destroys the first world
        // before the second one opens the same settings file.
        run.Press();
    }
    // The application is started again: the stored level (Medium) is applied.
    GameRun again(file);
    EXPECT_EQ(again.world.quality().currentName(), "Medium");
    EXPECT_EQ(again.label(), "Quality: Medium\nNext: High");
}

TEST(QualityButton, AStoredLevelOutsideTheListKeepsTheCurrentOne) {
    auto file = SettingsFile();
    std::filesystem::remove_all(file.parent_path());
    {
        engine::Log log;
        engine::StoredSettings s(file, log);
        s.SetInt("QualityLevel", 7);
        // Saving has to succeed, or the run below would start without a stored level and pass
        // without testing the value 7.
        ASSERT_TRUE(s.Save());
    }
    GameRun run(file);
    EXPECT_EQ(run.world.quality().current(), 2);
    EXPECT_EQ(run.label(), "Quality: High\nNext: Low");
}

}  // namespace
}  // namespace rivlo
