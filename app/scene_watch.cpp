/*
 * Polls a scene file and its templates for new text and brings a live world up to date with it.
 * SceneFileWatch tracks one file, SceneSourcesWatch gathers the pending texts into a SceneEdit,
 * and PatchScene decides whether the world can be patched or must be reloaded. WatchScene drives
 * this in a loop for a terrain session, while ActiveSceneWatch does it a frame at a time for a
 * running game. An edit is accepted only after it was applied or found to change nothing, so a
 * rejected one stays pending.
 */
#include "scene_watch.hpp"

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "engine/scene/assets.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_patch.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain_session.hpp"

namespace rivlo::app {

namespace fs = std::filesystem;

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(200);

bool ReadWhole(const fs::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return static_cast<bool>(in) || in.eof();
}

// The set is ordered by pointer, so the paths come in no fixed order.
std::string TileList(const std::set<const engine::TerrainTile*>& tiles) {
    std::string names;
    for (const engine::TerrainTile* t : tiles) names += (names.empty() ? "" : ", ") + t->sceneObject().path();
    return names;
}

// The files an edit is about, for messages.
std::string EditLabel(const fs::path& scene, const SceneEdit& edit) {
    // The scene's name is left out only when template files alone were saved; then the label lists
    // just those.
    std::string label = edit.sceneSaved || edit.templates.empty() ? scene.string() : std::string();
    for (const fs::path& t : edit.templates) label += (label.empty() ? "" : ", ") + t.string();
    return label;
}

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& i : items) out += (out.empty() ? "" : ", ") + i;
    return out;
}

}  // namespace

SceneFileWatch::SceneFileWatch(fs::path file) : file_(std::move(file)) {
    std::error_code ec;
    // The time stamp is taken before the text, so a save that falls between the two still shows up
    // as a new stamp at the next poll.
    seen_ = fs::last_write_time(file_, ec);
    readable_ = !ec && ReadWhole(file_, text_);
    lastLook_ = std::chrono::steady_clock::now();
}

bool SceneFileWatch::Poll() {
    const auto now = std::chrono::steady_clock::now();
    // The limit is kept per file, which lets a caller poll every frame without touching the disk
    // each time.
    if (now - lastLook_ < kPollInterval) return false;
    lastLook_ = now;
    std::error_code ec;
    const fs::file_time_type stamp = fs::last_write_time(file_, ec);
    // A file that is briefly gone while an editor replaces it leaves `seen_` as it was, so it is
    // looked at again on a later poll.
    if (ec || stamp == seen_) return false;
    // Editors write in several steps: a half-written file reads as a broken edit, and the
    // next step, with a new time stamp, is looked at again.
    seen_ = stamp;
    std::string edited;
    if (!ReadWhole(file_, edited)) return false;
    // The comparison is with the accepted text, not with an earlier pending one. Saving the same
    // text again reports nothing, and undoing a rejected edit in the file clears it.
    pending_ = edited != text_;
    pendingText_ = pending_ ? std::move(edited) : std::string();
    return pending_;
}

void SceneFileWatch::Accept() {
    if (!pending_) return;
    text_ = std::move(pendingText_);
    pendingText_.clear();
    pending_ = false;
}

SceneSourcesWatch::SceneSourcesWatch(fs::path scene, engine::World& world) : scene_(std::move(scene)) { Follow(world); }

// Rebuilds the set of followed templates from what the active scene uses now; those no longer used
// drop out.
void SceneSourcesWatch::Follow(engine::World& world) {
    const std::vector<fs::path> files = world.assets().TemplateFilesUsedBy(world.scenes().activeRecord().templates);
    std::map<fs::path, SceneFileWatch> followed;
    for (const fs::path& f : files) {
        auto it = templates_.find(f);
        // An existing watch is moved over with its text and time stamp. A new one would take
        // whatever is on disk as already applied and lose a save made since the last poll.
        if (it != templates_.end()) followed.emplace(f, std::move(it->second));
        else followed.emplace(f, SceneFileWatch(f));
    }
    templates_ = std::move(followed);
}

bool SceneSourcesWatch::Poll(SceneEdit& edit) {
    bool saved = scene_.Poll();
    // Poll() stands on the left of || so that every template is looked at even when an earlier
    // file has already reported a save.
    for (auto& [file, watch] : templates_) saved = watch.Poll() || saved;
    if (!saved) return false;
    // The edit is built from everything pending, not just from what this poll found. If a broken
    // scene text was rejected and a template is then saved, the edit carries both again.
    edit.sceneSaved = scene_.pending();
    edit.sceneText = edit.sceneSaved ? scene_.pendingText() : scene_.text();
    edit.templates.clear();
    for (const auto& [file, watch] : templates_)
        if (watch.pending()) edit.templates.push_back(file);
    return true;
}

// Call this after the world has taken the edit, because Follow reads the template list from the
// world's active scene.
void SceneSourcesWatch::Accept(engine::World& world) {
    scene_.Accept();
    for (auto& [file, watch] : templates_) watch.Accept();
    Follow(world);
}

SceneEditResult ApplySceneEdit(TerrainSession& session, const SceneEdit& edit) {
    const std::string file = session.scene().string();
    const std::string label = EditLabel(session.scene(), edit);
    const engine::ScenePatchResult patch = engine::PatchScene(session.world(), edit.sceneText, file, edit.templates);
    std::string error;
    switch (patch.outcome) {
        case engine::ScenePatchOutcome::Unchanged: return {SceneEditOutcome::Unchanged, label + ": nothing to recompose"};
        case engine::ScenePatchOutcome::Invalid:
            return {SceneEditOutcome::Rejected, patch.message + "\n" + label + ": keeping the last good world"};
        case engine::ScenePatchOutcome::Patched:
            // A patched world still has to be composed. If that fails the edit counts as rejected,
            // and WatchScene leaves it pending.
            if (!session.Settle(error)) return {SceneEditOutcome::Rejected, error};
            return {SceneEditOutcome::Recomposed, label + ": " + Joined(patch.changedObjects) + " changed; recomposed " +
                                                      std::to_string(session.writtenTiles().size()) + " tiles (" +
                                                      TileList(session.writtenTiles()) + ")"};
        case engine::ScenePatchOutcome::NeedsReload:
            // The session composes everything only if the load succeeded; a failure of either
            // leaves its reason in `error`.
            if (!session.Load(session.scene(), error) || !session.ComposeAll(error))
                return {SceneEditOutcome::Rejected, error};
            return {SceneEditOutcome::Recomposed, label + ": " + patch.message + "; reloaded and recomposed every tile"};
    }
    return {};
}

void ActiveSceneWatch::Update(engine::World& world) {
    engine::SceneManager& scenes = world.scenes();
    // `loadCount_` starts at -1, so a count of 0 or more differs on the first call and sets up the
    // watch. Later loads replace it, dropping pending edits of the previous scene. An active scene
    // without a file is not watched.
    if (scenes.loadCount() != loadCount_) {
        loadCount_ = scenes.loadCount();
        const fs::path file = scenes.activeSceneFile();
        watch_ = file.empty() ? nullptr : std::make_unique<SceneSourcesWatch>(file, world);
    }
    SceneEdit edit;
    if (!watch_ || !watch_->Poll(edit)) return;
    const std::string file = watch_->file().string();
    const std::string label = EditLabel(watch_->file(), edit);
    const engine::ScenePatchResult r = engine::PatchScene(world, edit.sceneText, file, edit.templates);
    switch (r.outcome) {
        // Accepting an edit that changes nothing keeps it from being offered again with the next
        // save.
        case engine::ScenePatchOutcome::Unchanged: watch_->Accept(world); break;
        // Without Accept the edit stays pending, yet the message is not repeated every frame,
        // since Poll returns true only after another save.
        case engine::ScenePatchOutcome::Invalid:
            std::cerr << "rivlo: " << r.message << "\nrivlo: " << label << ": keeping the last good world\n";
            break;
        case engine::ScenePatchOutcome::Patched:
            std::cout << label << ": " << Joined(r.changedObjects) << " changed" << std::endl;
            watch_->Accept(world);
            break;
        case engine::ScenePatchOutcome::NeedsReload:
            std::cout << label << ": " << r.message << "; reloading the scene" << std::endl;
            scenes.LoadScene(scenes.activeBuildIndex());  // the watch starts again on the new load
            break;
    }
}

// The session must already have the scene loaded, because the watch takes its list of templates
// from the world's active scene.
int WatchScene(TerrainSession& session, const fs::path& scene, int polls, const RecomposedCallback& recomposed) {
    SceneSourcesWatch watch(scene, session.world());
    if (!watch.readable()) {
        std::cerr << "rivlo: " << scene.string() << ": cannot read the scene to watch it\n";
        return 1;
    }
    std::cout << "watching " << scene.string() << " (interrupt to stop)" << std::endl;
    // Polls without an edit count as well: with `polls` at 10 the loop sleeps for at least 2
    // seconds in all.
    for (int i = 0; polls <= 0 || i < polls; ++i) {
        std::this_thread::sleep_for(kPollInterval);
        SceneEdit edit;
        if (!watch.Poll(edit)) continue;
        const SceneEditResult r = ApplySceneEdit(session, edit);
        if (r.outcome == SceneEditOutcome::Rejected) {
            std::cerr << "rivlo: " << r.message << std::endl;
            // Skipping Accept keeps the rejected text pending, to be tried again together with the
            // next save.
            continue;
        }
        watch.Accept(session.world());
        std::cout << r.message << std::endl;
        // The callback runs for recomposed edits only, after the edit was accepted and reported.
        if (r.outcome == SceneEditOutcome::Recomposed && !recomposed(session.writtenTiles())) return 1;
    }
    return 0;
}

}  // namespace rivlo::app
