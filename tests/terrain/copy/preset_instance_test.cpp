// Presets keeping one object per category when one of them is executed.
#include <gtest/gtest.h>

#include "engine/scene/scene_object.hpp"
#include "support/test_world.hpp"
#include "terrain/copy/preset_instance.hpp"

namespace rivlo {
namespace {

using Category = PresetInstance::Category;
using Action = PresetInstance::DuplicateFoundAction;

// Each preset gets a scene object of its own, so destroying or hiding one leaves the others'
// objects alone. The default action is Destroy; tests pass another only where it matters.
PresetInstance& Preset(engine::World& w, const char* name, Category c, Action a = Action::Destroy) {
    PresetInstance& p = w.CreateObject(name).AddComponent<PresetInstance>();
    p.category = c;
    p.duplicateFoundAction = a;
    return p;
}

TEST(PresetInstance, ExecutingOneHandlesTheOthersOfItsCategoryByItsOwnAction) {
    engine::World w(engine::testing::IsolatedWorldSettings());
    Preset(w, "old sky", Category::Sky, Action::Hide);  // its own action does not count
    Preset(w, "fog", Category::Fog);
    PresetInstance& sky = Preset(w, "new sky", Category::Sky);
    // Starts out true, so the false expected below can only come from Execute.
    bool destroyAfter = true;
    sky.Execute(destroyAfter);
    EXPECT_FALSE(destroyAfter);
    EXPECT_EQ(w.Find("old sky"), nullptr);
    EXPECT_NE(w.Find("fog"), nullptr);
    EXPECT_NE(w.Find("new sky"), nullptr);

    Preset(w, "water", Category::Water);
    PresetInstance& water = Preset(w, "water 2", Category::Water, Action::Hide);
    // Hide deactivates the other object instead of removing it, so Find must still return it
    // before its active flag is read.
    water.Execute(destroyAfter);
    ASSERT_NE(w.Find("water"), nullptr);
    EXPECT_FALSE(w.Find("water")->activeSelf());
    EXPECT_TRUE(w.Find("water 2")->activeSelf());

    // An inactive preset is left alone; so is a second preset on the executing object.
    Preset(w, "none", Category::None);
    Preset(w, "other none", Category::None).sceneObject().SetActive(false);
    PresetInstance& executing = Preset(w, "none 3", Category::None);
    // Both presets on this object share a category, and the action is Destroy. If Execute counted
    // its own object's second preset as a duplicate, "none 3" would vanish or lose a component.
    executing.sceneObject().AddComponent<PresetInstance>();
    executing.Execute(destroyAfter);
    EXPECT_EQ(w.Find("none"), nullptr);
    ASSERT_NE(w.Find("none 3"), nullptr);
    EXPECT_EQ(w.Find("none 3")->components().size(), 2u);
    EXPECT_NE(w.Find("other none"), nullptr);
}

TEST(PresetInstance, AnUnknownActionIsLoggedWithItsValue) {
    engine::World w(engine::testing::IsolatedWorldSettings());
    w.log().EchoToStderr(false);
    Preset(w, "a", Category::Fog);
    // The value 7 matches no enumerator. Preset "a" shares the category, so Execute has a
    // duplicate to act on and reaches the action choice.
    PresetInstance& b = Preset(w, "b", Category::Fog, static_cast<Action>(7));
    bool destroyAfter = true;
    b.Execute(destroyAfter);
    EXPECT_FALSE(destroyAfter);
    EXPECT_NE(w.Find("a"), nullptr);
    // Stops the test here if nothing was logged, since back() on an empty list is undefined.
    ASSERT_FALSE(w.log().entries().empty());
    EXPECT_EQ(w.log().entries().back().text, "Unsupported duplicate found action 7");
}

}  // namespace
}  // namespace rivlo
