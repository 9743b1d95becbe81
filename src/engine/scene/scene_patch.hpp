#pragma once
// Applying an edited scene file to the live world without reloading it. Each object whose own
// entry changed (pose, tag, layer, active flag, components' enabled flags and fields; for a
// template instance, anything in its entry) is switched off, given its new values and switched
// on again, so that whatever it feeds sees it leave its old state and arrive at the new one: a
// moved terrain stamp invalidates its old footprint and its new one, and nothing else.
// What a patch cannot express (objects added, removed, renamed or reordered, components added
// or removed, another scene name) asks the caller to reload the scene instead. A text that
// does not read as a scene changes nothing and reports the file's problems.
#include <string>
#include <vector>

namespace engine {

class World;

enum class ScenePatchOutcome {
    Unchanged,    // the same scene, perhaps laid out differently
    Patched,      // changedObjects were brought up to date in place
    NeedsReload,  // the edit changes the world's structure: reload the file (message says why)
    Invalid,      // the new text is not a scene (message holds its problems); nothing changed
};

struct ScenePatchResult {
    ScenePatchOutcome outcome = ScenePatchOutcome::Unchanged;
    std::vector<std::string> changedObjects;  // paths of the patched objects, in file order
    std::string message;
};

// `previousText` is the text the live scene was loaded (or last patched) from.
ScenePatchResult PatchScene(World& world, const std::string& previousText, const std::string& newText,
                            const std::string& fileLabel);

}  // namespace engine
