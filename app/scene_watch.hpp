#pragma once
// Watching a scene file while its terrain is on show. When the file changes on disk the live
// world is brought up to date: in place when only objects' values changed, so that the
// composer recomposes just the tiles under what moved; by a reload when the edit changes what
// objects there are. An edit that does not read is reported, and the last good world stays.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace engine {
class TerrainTile;
class World;
}  // namespace engine

namespace rivlo::app {

class TerrainSession;

// A scene file on disk and the text last taken from it. Poll() looks at the file's time stamp,
// at most every 200 ms, and reads it when it changed.
class SceneFileWatch {
public:
    explicit SceneFileWatch(std::filesystem::path file);
    bool readable() const { return readable_; }
    const std::filesystem::path& file() const { return file_; }
    // The text the world was built from.
    const std::string& text() const { return text_; }
    // True when the file now holds another text, given in `edited`; Accept() it once applied.
    bool Poll(std::string& edited);
    void Accept(std::string text) { text_ = std::move(text); }

private:
    std::filesystem::path file_;
    std::string text_;
    std::filesystem::file_time_type seen_{};
    std::chrono::steady_clock::time_point lastLook_{};
    bool readable_ = false;
};

enum class SceneEditOutcome { Unchanged, Recomposed, Rejected };

struct SceneEditResult {
    SceneEditOutcome outcome = SceneEditOutcome::Unchanged;
    std::string message;  // one line for the user: what was done, or what is wrong with the file
};

// Applies the file's new text to the session's world and composes what it invalidated.
// `previousText` is the text the world was loaded or last updated from.
SceneEditResult ApplySceneEdit(TerrainSession& session, const std::string& previousText, const std::string& newText);

// Polls the scene file every 200 ms and applies each change; after each recomposition calls
// `recomposed` with the tiles written (false from it stops the watch with code 1). `polls` > 0
// stops after that many polls; 0 watches until the process is interrupted.
using RecomposedCallback = std::function<bool(const std::set<const engine::TerrainTile*>& tiles)>;
int WatchScene(TerrainSession& session, const std::filesystem::path& scene, int polls,
               const RecomposedCallback& recomposed);

// For a running game: follows whichever scene is active, and applies edits of its file as they
// are saved (in place, or by reloading the scene at the next frame). Call once a frame.
class ActiveSceneWatch {
public:
    void Update(engine::World& world);

private:
    std::unique_ptr<SceneFileWatch> watch_;
    int loadCount_ = -1;
};

}  // namespace rivlo::app
