#pragma once
// Applying an edited scene file, or edited template files it uses, to the live world without
// reloading it. The new text is read whole and matched, object by object in file order,
// against what the active scene's file made when it was loaded (SceneManager::activeRecord),
// so objects that the run moved in the hierarchy are found all the same. Each object whose
// values as read changed (tag and layer, pose, active flag, a component's enabled flag and
// fields) is switched off, given the changed values and switched on again, so that whatever it
// feeds sees it leave its old state and arrive at the new one: a moved terrain stamp
// invalidates its old footprint and its new one, and nothing else. Values the file did not
// change keep what the run made of them (a bike keeps riding).
// What a patch cannot express (objects added, removed, renamed or reordered, components added
// or removed, another scene name) asks the caller to reload the scene instead. A text or a
// template that does not read changes nothing and reports the file's problems.
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

class World;

enum class ScenePatchOutcome {
    Unchanged,    // the same scene, perhaps laid out differently
    Patched,      // changedObjects were brought up to date in place
    NeedsReload,  // the edit changes the world's structure: reload the file (message says why)
    Invalid,      // the new text or a template is not readable (message holds its problems); nothing changed
};

struct ScenePatchResult {
    ScenePatchOutcome outcome = ScenePatchOutcome::Unchanged;
    std::vector<std::string> changedObjects;  // file paths of the patched objects, in file order
    std::string message;
};

// `newText` is the scene file's text now (its text as loaded when only templates changed).
// `editedTemplates` are template files that changed on disk: they are read again (with the
// kept templates that use them) and, unless the patch is refused, replace the kept ones.
ScenePatchResult PatchScene(World& world, const std::string& newText, const std::string& fileLabel,
                            const std::vector<std::filesystem::path>& editedTemplates = {});

}  // namespace engine
