// Patching a live scene from an edited file: values that changed are brought over, references
// land on live objects, keys taken out of the file fall back to their defaults, and structural
// edits ask for a reload without touching anything.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_patch.hpp"
#include "scene_fixture.hpp"

using namespace engine;
using namespace engine::testing;

namespace {

// Passes edited scene text to PatchScene while the scene is live and checks the outcome and the
// state of the objects. kBefore is both the file that PatchWorld loads at the start and the base
// that Edited alters, so the edit is the whole difference between the two. Value edits must leave
// the same components in place; edits to the structure must leave everything as it was.
const std::string kBefore = R"({"objects": [
  {"name": "Anchor", "position": [1, 2, 3]},
  {"name": "Other"},
  {"name": "Rig", "children": [{"name": "Arm", "components": [{"type": "Gadget", "fields": {"speed": 4, "label": "old", "target": "Anchor"}}]}]}
]})";

struct PatchWorld {
    World world{TestWorldSettings("scene-patch")};
    PatchWorld() {
        world.log().EchoToStderr(false);
        RegisterTestTypes(world);
        const std::filesystem::path file = TestFolder("scene-patch") / "patch.json";
        WriteFile(file, kBefore);
        EXPECT_TRUE(world.scenes().LoadSceneFileNow(file));
    }
    // Looks the component up anew on each call, so comparing its address with an earlier reference
    // shows whether it was replaced. Rig/Arm must still exist and carry a Gadget.
    Gadget& Arm() { return *world.Find("Rig/Arm")->GetComponent<Gadget>(); }
};

// Replaces the first occurrence only and starts from kBefore each time, so edits don't add up. The
// searched text must occur in kBefore, or replace throws std::out_of_range.
std::string Edited(const std::string& from, const std::string& to) {
    std::string s = kBefore;
    s.replace(s.find(from), from.size(), to);
    return s;
}

}  // namespace

TEST(ScenePatch, ChangedValuesComeOverAndReferencesLandOnLiveObjects) {
    PatchWorld w;
    Gadget& arm = w.Arm();
    const std::string edited = Edited(R"("speed": 4, "label": "old", "target": "Anchor")", R"("speed": 9, "target": "Other")");
    const ScenePatchResult r = PatchScene(w.world, edited, "patch.json");
    ASSERT_EQ(r.outcome, ScenePatchOutcome::Patched) << r.message;
    EXPECT_EQ(r.changedObjects, std::vector<std::string>{"Rig/Arm"});
    EXPECT_EQ(&w.Arm(), &arm) << "the same live component, patched in place";
    EXPECT_FLOAT_EQ(arm.speed, 9);
    EXPECT_EQ(arm.label, "none") << "a key taken out of the file falls back to its default";
    EXPECT_EQ(arm.target, &w.world.Find("Other")->transform());
    EXPECT_TRUE(arm.isActiveAndEnabled());

    // Builds on the text patched last, not on kBefore. Only Anchor differs now, so Rig/Arm must
    // not be listed as changed again.
    std::string movedText = edited;
    movedText.replace(movedText.find("[1, 2, 3]"), 9, "[5, 2, 3]");
    const ScenePatchResult moved = PatchScene(w.world, movedText, "patch.json");
    ASSERT_EQ(moved.outcome, ScenePatchOutcome::Patched) << moved.message;
    EXPECT_EQ(moved.changedObjects, std::vector<std::string>{"Anchor"});
    EXPECT_FLOAT_EQ(w.world.Find("Anchor")->transform().position().x, 5);
}

TEST(ScenePatch, StructuralEditsAskForAReloadAndChangeNothing) {
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {R"({"name": "Other"},)", ""},                                               // an object removed
             {R"({"name": "Other"})", R"({"name": "Other"}, {"name": "New"})"},           // one added
             {R"("name": "Arm")", R"("name": "Hand")"},                                   // renamed
             {R"("components": [{"type": "Gadget")", R"("components": [{"type": "Counter"}, {"type": "Gadget")"}}) {
        // A new world for each edit means each one is compared with kBefore, not with what the
        // previous round left.
        PatchWorld w;
        const ScenePatchResult r = PatchScene(w.world, Edited(from, to), "patch.json");
        EXPECT_EQ(r.outcome, ScenePatchOutcome::NeedsReload) << to;
        EXPECT_FALSE(r.message.empty());
        EXPECT_FLOAT_EQ(w.Arm().speed, 4) << to;
        EXPECT_EQ(w.world.Find("New"), nullptr);
    }
    PatchWorld w;
    EXPECT_EQ(PatchScene(w.world, "{\"objects\": [" , "patch.json").outcome, ScenePatchOutcome::Invalid);
    // A leading space changes the text but not its content, so this counts as unchanged, while the
    // unclosed array above is invalid.
    EXPECT_EQ(PatchScene(w.world, " " + kBefore, "patch.json").outcome, ScenePatchOutcome::Unchanged);
    EXPECT_FLOAT_EQ(w.Arm().speed, 4);
}
