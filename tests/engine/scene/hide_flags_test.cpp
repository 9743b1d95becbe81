// Flags on objects a system makes itself: they combine, travel with copies and templates,
// stay on the object they were set on, and editing tools refuse objects marked not editable.
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/input/input_script.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/world.hpp"
#include "support/test_world.hpp"

namespace engine {
namespace {

// Sets flags on scene objects and checks what they change and where they go. Flags combine as
// bits, and the queries on an object answer from them. A clone or an instance of a template starts
// with the flags of its source, while a child keeps its own. Input scripts respect them as well: a
// set command on an object marked not editable is logged as an error and changes nothing.
TEST(HideFlags, CombineAndTravelWithCopiesButNotToChildren) {
    World world(testing::IsolatedWorldSettings());
    SceneObject& holder = world.CreateObject("Rocks (Container)");
    SceneObject& child = world.CreateObject("Rock", &holder.transform());
    EXPECT_EQ(holder.hideFlags(), HideFlags::None);
    EXPECT_FALSE(holder.hiddenFromHierarchy());
    EXPECT_FALSE(holder.neverSaved());
    EXPECT_TRUE(holder.editable());

    holder.SetHideFlags(HideFlags::HiddenNeverSaved | HideFlags::NotEditable);
    EXPECT_EQ(holder.hideFlags(), HideFlags::All);
    EXPECT_TRUE(holder.hiddenFromHierarchy());
    EXPECT_TRUE(holder.neverSaved());
    EXPECT_FALSE(holder.editable());
    EXPECT_EQ(child.hideFlags(), HideFlags::None) << "a flag is the object's own";

    // Clears one bit and keeps the others, which the clone below then takes over as they stand at
    // that moment.
    holder.SetHideFlags(holder.hideFlags() & ~HideFlags::Hidden);
    EXPECT_FALSE(holder.hiddenFromHierarchy()) << "revealed, still never saved";
    EXPECT_TRUE(holder.neverSaved());

    const SceneObject& copy = world.Clone(holder);
    EXPECT_EQ(copy.hideFlags(), HideFlags::NeverSaved | HideFlags::NotEditable);

    Template prop(world, "Prop");
    prop.root().SetHideFlags(HideFlags::Hidden);
    EXPECT_EQ(world.Instantiate(prop).hideFlags(), HideFlags::Hidden);
}

TEST(HideFlags, ScriptsCannotSetFieldsOfObjectsThatAreNotEditable) {
    World world(testing::IsolatedWorldSettings());
    SceneObject& spawned = world.CreateObject("Spawned");
    spawned.SetHideFlags(HideFlags::NotEditable);
    // The counterpart without flags: it shows that the same command works when nothing forbids it.
    world.CreateObject("Placed");
    InputScript script;
    std::string error;
    // Both commands parse, since the flags belong to objects in a world the parser is not given.
    // They are due at frame 0, which Apply is called with.
    ASSERT_TRUE(script.Parse("0 set Spawned:Transform.position [1, 2, 3]\n"
                             "0 set Placed:Transform.position [1, 2, 3]\n",
                             "edit.txt", error))
        << error;
    InputScriptPlayer player(script);
    player.Apply(world, 0);
    EXPECT_EQ(spawned.transform().position(), Vector3(0, 0, 0));
    // The refused command comes first, so this also shows that the rest of the script goes on.
    EXPECT_EQ(world.Find("Placed")->transform().position(), Vector3(1, 2, 3));
    EXPECT_EQ(world.log().CountContaining(LogLevel::Error,
                                          "edit.txt:1: set Spawned:Transform.position: Spawned is made by the game and not editable"),
              1u);
}

}  // namespace
}  // namespace engine
