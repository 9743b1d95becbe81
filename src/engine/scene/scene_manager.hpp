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
    // Reads {"scenes": [{"name", "file"}...]}; returns false and logs when it cannot.
    bool LoadBuildList(const std::string& file);
    int sceneCountInBuild() const { return static_cast<int>(build_.size()); }
    int BuildIndexOf(std::string_view name) const;

    void LoadScene(std::string_view name);
    void LoadScene(int buildIndex);
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex);
    // Loads a scene file outside the build list now (tools and tests); false on error.
    bool LoadSceneFileNow(const std::filesystem::path& file);

    const std::string& activeSceneName() const { return activeName_; }
    int activeBuildIndex() const { return activeIndex_; }  // -1 outside the build list
    int loadCount() const { return loadCount_; }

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
        bool read = false;                              // background: file read, swap due
        SceneFileContent content;
    };
    bool ReadInto(Request& r);
    void Swap(Request& r);
    bool Validate(int index, std::string_view what);

    World& world_;
    std::vector<Entry> build_;
    std::vector<Request> pending_;
    std::string activeName_;
    int activeIndex_ = -1;
    int loadCount_ = 0;
};

}  // namespace engine
