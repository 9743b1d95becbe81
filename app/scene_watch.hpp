#pragma once
// Watching a scene's files (the scene file and the template files it uses) while its terrain is
// on show. When one of them changes on disk the live
// world is brought up to date: in place when only objects' values changed, so that the
// composer recomposes just the tiles under what moved; by a reload when the edit changes what
// objects there are. An edit that does not read is reported, and the last good world stays.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {
class TerrainTile;
class World;
}  // namespace engine

namespace rivlo::app {

class TerrainSession;

// A file on disk and the text last taken from it. Poll() looks at the file's time stamp, at
// most every 200 ms, and reads it when it changed.
class SceneFileWatch {
public:
    explicit SceneFileWatch(std::filesystem::path file);
    bool readable() const { return readable_; }
    const std::filesystem::path& file() const { return file_; }
    // The text the world was built from.
    const std::string& text() const { return text_; }
    // True when the file was saved with another text than the one taken; that text stays
    // pending() until Accept()ed.
    bool Poll();
    bool pending() const { return pending_; }
    const std::string& pendingText() const { return pendingText_; }
    void Accept();

private:
    std::filesystem::path file_;
    std::string text_, pendingText_;
    std::filesystem::file_time_type seen_{};
    std::chrono::steady_clock::time_point lastLook_{};
    bool readable_ = false, pending_ = false;
};

// What changed in a scene's files.
struct SceneEdit {
    std::string sceneText;                         // the scene file's text now
    std::vector<std::filesystem::path> templates;  // template files it uses that were saved anew
    bool sceneSaved = true;                        // false when only template files were
};

// A scene file and the template files its objects use, directly or nested (as the world read
// them). An edit that is not accepted (a file that does not read) stays pending, and comes
// again with the next save of any of them.
class SceneSourcesWatch {
public:
    SceneSourcesWatch(std::filesystem::path scene, engine::World& world);
    bool readable() const { return scene_.readable(); }
    const std::filesystem::path& file() const { return scene_.file(); }
    bool Poll(SceneEdit& edit);
    // Takes the pending texts as applied and follows the template files the scene now uses.
    void Accept(engine::World& world);

private:
    void Follow(engine::World& world);
    SceneFileWatch scene_;
    std::map<std::filesystem::path, SceneFileWatch> templates_;
};

enum class SceneEditOutcome { Unchanged, Recomposed, Rejected };

struct SceneEditResult {
    SceneEditOutcome outcome = SceneEditOutcome::Unchanged;
    std::string message;  // one line for the user: what was done, or what is wrong with the file
};

// Applies the edit to the session's world and composes what it invalidated.
SceneEditResult ApplySceneEdit(TerrainSession& session, const SceneEdit& edit);

// Polls the scene's files every 200 ms and applies each change; after each recomposition calls
// `recomposed` with the tiles written (false from it stops the watch with code 1). `polls` > 0
// stops after that many polls; 0 watches until the process is interrupted.
using RecomposedCallback = std::function<bool(const std::set<const engine::TerrainTile*>& tiles)>;
int WatchScene(TerrainSession& session, const std::filesystem::path& scene, int polls,
               const RecomposedCallback& recomposed);

// For a running game: follows whichever scene is active, and applies edits of its files as they
// are saved (in place, or by reloading the scene at the next frame). Call once a frame.
class ActiveSceneWatch {
public:
    void Update(engine::World& world);

private:
    std::unique_ptr<SceneSourcesWatch> watch_;
    int loadCount_ = -1;
};

}  // namespace rivlo::app
