#pragma once
// Which scene is loaded and how another one replaces it. Scenes are known by the name and
// index of a build list. A load replaces every object that is not kept across loads; it takes
// effect at the start of the next frame, never in the middle of one. A background load reads
// the file at the end of the frame of the request and swaps at the start of the next frame,
// so runs stay reproducible; its operation reports done once the new scene is live. Of
// several requests due at once the latest wins; those before it are dropped.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/scene_file.hpp"
#include "engine/scene/scene_record.hpp"

namespace engine {

class World;

struct SceneLoadOperation {
    bool isDone = false;
    float progress = 0;  // 0 requested, 0.9 read, 1 live
    bool failed = false;
};

class SceneManager {
public:
    explicit SceneManager(World& world);
    ~SceneManager();

    // The build list: scene names with their files (relative to the asset root).
    void AddToBuild(std::string name, std::string file);
    // Reads {"scenes": [{"name", "file"}...]} from an asset path, confined to the asset root;
    // returns false and logs when it cannot.
    bool LoadBuildList(const std::string& file);
    // The same from a file the caller chose itself (a tool checking a list on disk).
    bool LoadBuildListFile(const std::filesystem::path& path);
    int sceneCountInBuild() const { return static_cast<int>(build_.size()); }
    int BuildIndexOf(std::string_view name) const;
    // The file of a build-list entry, relative to the asset root.
    const std::string& buildFile(int buildIndex) const { return build_.at(static_cast<std::size_t>(buildIndex)).file; }

    void LoadScene(std::string_view name);
    // -1 is the index of a scene loaded from a file outside the build list: while that scene
    // is active, loading index -1 reloads its file, so a restart works for it too.
    void LoadScene(int buildIndex);
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex);
    // Loads a scene file now (tools and tests); false on error. A file that the build list
    // names becomes that entry, with its name and index, as if loaded by name.
    bool LoadSceneFileNow(const std::filesystem::path& file);

    const std::string& activeSceneName() const { return activeName_; }
    int activeBuildIndex() const { return activeIndex_; }  // -1 outside the build list
    int loadCount() const { return loadCount_; }
    // The file the active scene was read from; empty before the first load.
    std::filesystem::path activeSceneFile() const;
    // What the active scene's file made, as it was read (engine/scene/scene_patch.hpp brings
    // edits of the file to it and keeps it up to date).
    SceneRecord& activeRecord() { return record_; }

    // Driven by the world's frame.
    void ApplyPendingSwap();
    void CompleteBackgroundLoads();

private:
    struct Entry {
        std::string name, file;
    };
    struct Request {
        int index = -1;
        std::shared_ptr<SceneLoadOperation> operation;  // null for a plain load
        std::filesystem::path file;                     // index -1: the file to read
        bool read = false;                              // background: file read, swap due
        SceneFileContent content;
    };
    bool ReadInto(Request& r);
    void Swap(Request& r);
    bool Validate(int index, std::string_view what);
    bool IsActiveFileReload(int index) const { return index == -1 && activeIndex_ == -1 && !activeFile_.empty(); }
    int BuildIndexOfFile(const std::filesystem::path& file) const;

    World& world_;
    std::vector<Entry> build_;
    std::vector<Request> pending_;
    std::string activeName_;
    int activeIndex_ = -1;
    std::filesystem::path activeFile_;  // of a scene outside the build list
    SceneRecord record_;
    int loadCount_ = 0;
};

}  // namespace engine
