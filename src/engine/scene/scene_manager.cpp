/*
 * Queues scene loads and swaps the active scene for a newly read one. The LoadScene and
 * LoadSceneAsync calls only append to pending_; CompleteBackgroundLoads then reads the files of
 * background requests, and ApplyPendingSwap picks one due request, reading a plain one on the
 * spot, and hands it to Swap. Objects read for a request stay dormant in its content until Swap
 * attaches and awakens them, so a request dropped after its read must have them discarded. The
 * scene's index is its position in build_, or -1 for a scene known only by its file.
 */
#include "engine/scene/scene_manager.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/json_text.hpp"
#include "engine/core/text_file.hpp"
#include "engine/scene/assets.hpp"
#include "engine/scene/world.hpp"

namespace engine {

SceneManager::SceneManager(World& world) : world_(world) {}

SceneManager::~SceneManager() {
    // Requests already read still hold dormant objects that never went live; for unread ones the
    // list of roots is empty.
    for (Request& r : pending_) DiscardDormant(world_, r.content.roots);
}

void SceneManager::AddToBuild(std::string name, std::string file) { build_.push_back({std::move(name), std::move(file)}); }

bool SceneManager::LoadBuildList(const std::string& file) {
    std::filesystem::path path;
    std::string error;
    if (!world_.assets().ResolveFile(file, path, error)) {
        world_.log().Error(error);
        return false;
    }
    return LoadBuildListFile(path);
}

// Entries gather in a local list and replace build_ only once every one has passed, so a bad entry
// leaves the previous list as it was.
bool SceneManager::LoadBuildListFile(const std::filesystem::path& path) {
    std::string text, error;
    nlohmann::json j;
    if (!ReadTextFile(path, text, error, world_.config().limits.fileBytes) ||
        !ParseJsonText(text, path.string(), world_.config().limits.jsonDepth, j, error)) {
        world_.log().Error(error);
        return false;
    }
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        world_.log().Error(path.string() + ": a build list is {\"scenes\": [{\"name\": ..., \"file\": ...}]}");
        return false;
    }
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < j["scenes"].size(); ++i) {
        const auto& e = j["scenes"][i];
        if (!e.is_object() || !e.contains("name") || !e.contains("file") || !e["name"].is_string() || !e["file"].is_string()) {
            world_.log().Error(path.string() + ": /scenes/" + std::to_string(i) + ": needs \"name\" and \"file\" texts");
            return false;
        }
        entries.push_back({e["name"].get<std::string>(), e["file"].get<std::string>()});
    }
    build_ = std::move(entries);
    return true;
}

// With duplicate names the first entry wins; -1 means not found, which Validate then rejects.
int SceneManager::BuildIndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < build_.size(); ++i)
        if (build_[i].name == name) return static_cast<int>(i);
    return -1;
}

bool SceneManager::Validate(int index, std::string_view what) {
    if (index >= 0 && index < static_cast<int>(build_.size())) return true;
    world_.log().Error("Scene '" + std::string(what) + "' couldn't be loaded because it has not been added to the build list");
    return false;
}

void SceneManager::LoadScene(std::string_view name) {
    int i = BuildIndexOf(name);
    if (Validate(i, name)) pending_.push_back({i, nullptr, {}, false, {}});
}

void SceneManager::LoadScene(int buildIndex) {
    // This test must come before Validate, which refuses -1. The request carries the path itself,
    // as there is no list entry to look it up in.
    if (IsActiveFileReload(buildIndex)) {
        pending_.push_back({-1, nullptr, activeFile_, false, {}});
        return;
    }
    if (Validate(buildIndex, "#" + std::to_string(buildIndex))) pending_.push_back({buildIndex, nullptr, {}, false, {}});
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    int i = BuildIndexOf(name);
    if (!Validate(i, name)) return nullptr;
    auto op = std::make_shared<SceneLoadOperation>();
    pending_.push_back({i, op, {}, false, {}});
    return op;
}

// Returns null, with nothing queued, when the index is neither in the list nor a reload of the
// active file. On a reload buildIndex is -1, so ReadInto takes the path from the request.
std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    const bool reload = IsActiveFileReload(buildIndex);
    if (!reload && !Validate(buildIndex, "#" + std::to_string(buildIndex))) return nullptr;
    auto op = std::make_shared<SceneLoadOperation>();
    pending_.push_back({buildIndex, op, reload ? activeFile_ : std::filesystem::path(), false, {}});
    return op;
}

bool SceneManager::ReadInto(Request& r) {
    std::string error;
    // Set before the outcome is known, so a failed read is not tried again.
    r.read = true;
    std::filesystem::path file = r.file;
    // Index -1 skips the lookup and reads r.file as given; otherwise ResolveFile fills the path
    // from the list entry.
    const bool resolved = r.index < 0 ||
                          world_.assets().ResolveFile(build_[static_cast<std::size_t>(r.index)].file, file, error);
    if (!resolved || !ReadSceneFile(world_, file, r.content, error)) {
        world_.log().Error(error);
        if (r.operation) {
            r.operation->failed = true;
            r.operation->isDone = true;
        }
        return false;
    }
    if (r.operation) r.operation->progress = 0.9f;
    return true;
}

std::filesystem::path SceneManager::activeSceneFile() const {
    // Swap leaves activeFile_ empty for a listed scene, so its path is resolved anew from the
    // list; if that fails the result is an empty path.
    if (activeIndex_ < 0) return activeFile_;
    std::filesystem::path file;
    std::string error;
    return world_.assets().ResolveFile(build_[static_cast<std::size_t>(activeIndex_)].file, file, error) ? file
                                                                                                    : std::filesystem::path();
}

// Every root is attached, and the name, index and record are already those of the new scene,
// before the first object is awakened. The operation reports done only after the last one.
void SceneManager::Swap(Request& r) {
    world_.UnloadSceneObjects();
    for (SceneObject* o : r.content.roots) world_.AttachRoot(*o);
    activeName_ = r.index >= 0 ? build_[static_cast<std::size_t>(r.index)].name : r.content.sceneName;
    activeIndex_ = r.index;
    activeFile_ = r.index >= 0 ? std::filesystem::path() : r.file;
    ++loadCount_;
    // Recorded before Awaken, so that the record shows the objects as the file made them.
    record_ = RecordScene(r.content.sceneName, r.content.roots, std::move(r.content.templates));
    std::vector<SceneObject*> roots = std::move(r.content.roots);
    for (SceneObject* o : roots) world_.Awaken(*o);
    if (r.operation) {
        r.operation->progress = 1;
        r.operation->isDone = true;
    }
}

void SceneManager::ApplyPendingSwap() {
    // The latest request that is due wins: the ones made before it are dropped (their
    // operations report failure), background loads requested after it and still reading stay
    // pending and replace it when they are read.
    std::size_t due = pending_.size();
    // Scans from the newest back. With plain A, unread background B, plain C and unread background
    // D, D is skipped and C is due at 2; A and B are dropped, B's operation fails, and D stays
    // queued.
    for (std::size_t i = pending_.size(); i-- > 0;)
        if (!pending_[i].operation || pending_[i].read) {
            due = i;
            break;
        }
    if (due == pending_.size()) return;
    // Moved out of the queue before the swap, so a load requested while objects awaken can grow
    // pending_ without disturbing this request.
    Request req = std::move(pending_[due]);
    for (std::size_t i = 0; i < due; ++i) {
        Request& other = pending_[i];
        DiscardDormant(world_, other.content.roots);
        if (other.operation) {
            other.operation->failed = true;
            other.operation->isDone = true;
        }
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(due) + 1);
    // A plain load is read only here; when that fails the current scene stays active, though the
    // older requests are already gone.
    if (!req.operation && !ReadInto(req)) return;
    if (req.operation && req.operation->failed) return;
    Swap(req);
}

void SceneManager::CompleteBackgroundLoads() {
    for (Request& r : pending_)
        if (r.operation && !r.read) ReadInto(r);
    // Failed reads leave the queue here, so they cannot count as due and push out an older
    // request.
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [](const Request& r) { return r.operation && r.operation->failed; }),
                   pending_.end());
}

int SceneManager::BuildIndexOfFile(const std::filesystem::path& file) const {
    std::error_code ec;
    // Compares the files on disk rather than the path texts, so different spellings of one path
    // match. The error_code overload yields false instead of throwing when a file is missing.
    for (std::size_t i = 0; i < build_.size(); ++i)
        if (std::filesystem::equivalent(file, world_.assets().Resolve(build_[i].file), ec)) return static_cast<int>(i);
    return -1;
}

bool SceneManager::LoadSceneFileNow(const std::filesystem::path& file) {
    Request r;
    std::string error;
    if (!ReadSceneFile(world_, file, r.content, error)) {
        world_.log().Error(error);
        return false;
    }
    // Set before Swap, which takes name and index from the list when the file is in it, and keeps
    // r.file only for index -1.
    r.index = BuildIndexOfFile(file);
    r.file = file;
    Swap(r);
    return true;
}

}  // namespace engine
