#include "scene_watch.hpp"

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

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

std::string TileList(const std::set<const engine::TerrainTile*>& tiles) {
    std::string names;
    for (const engine::TerrainTile* t : tiles) names += (names.empty() ? "" : ", ") + t->sceneObject().path();
    return names;
}

}  // namespace

SceneFileWatch::SceneFileWatch(fs::path file) : file_(std::move(file)) {
    std::error_code ec;
    seen_ = fs::last_write_time(file_, ec);
    readable_ = !ec && ReadWhole(file_, text_);
    lastLook_ = std::chrono::steady_clock::now();
}

bool SceneFileWatch::Poll(std::string& edited) {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastLook_ < kPollInterval) return false;
    lastLook_ = now;
    std::error_code ec;
    const fs::file_time_type stamp = fs::last_write_time(file_, ec);
    if (ec || stamp == seen_) return false;
    // Editors write in several steps: a half-written file reads as a broken edit, and the
    // next step, with a new time stamp, is looked at again.
    seen_ = stamp;
    return ReadWhole(file_, edited) && edited != text_;
}

SceneEditResult ApplySceneEdit(TerrainSession& session, const std::string& previousText, const std::string& newText) {
    const std::string label = session.scene().string();
    const engine::ScenePatchResult patch = engine::PatchScene(session.world(), previousText, newText, label);
    std::string error;
    switch (patch.outcome) {
        case engine::ScenePatchOutcome::Unchanged: return {SceneEditOutcome::Unchanged, label + ": nothing to recompose"};
        case engine::ScenePatchOutcome::Invalid:
            return {SceneEditOutcome::Rejected, patch.message + "\n" + label + ": keeping the last good world"};
        case engine::ScenePatchOutcome::Patched: {
            if (!session.Settle(error)) return {SceneEditOutcome::Rejected, error};
            std::string changed;
            for (const std::string& p : patch.changedObjects) changed += (changed.empty() ? "" : ", ") + p;
            return {SceneEditOutcome::Recomposed, label + ": " + changed + " changed; recomposed " +
                                                      std::to_string(session.writtenTiles().size()) + " tiles (" +
                                                      TileList(session.writtenTiles()) + ")"};
        }
        case engine::ScenePatchOutcome::NeedsReload:
            if (!session.Load(session.scene(), error) || !session.ComposeAll(error))
                return {SceneEditOutcome::Rejected, error};
            return {SceneEditOutcome::Recomposed, label + ": " + patch.message + "; reloaded and recomposed every tile"};
    }
    return {};
}

void ActiveSceneWatch::Update(engine::World& world) {
    engine::SceneManager& scenes = world.scenes();
    if (scenes.loadCount() != loadCount_) {
        loadCount_ = scenes.loadCount();
        const fs::path file = scenes.activeSceneFile();
        watch_ = file.empty() ? nullptr : std::make_unique<SceneFileWatch>(file);
    }
    std::string edited;
    if (!watch_ || !watch_->Poll(edited)) return;
    const std::string label = watch_->file().string();
    const engine::ScenePatchResult r = engine::PatchScene(world, watch_->text(), edited, label);
    switch (r.outcome) {
        case engine::ScenePatchOutcome::Unchanged: watch_->Accept(std::move(edited)); break;
        case engine::ScenePatchOutcome::Invalid:
            std::cerr << "rivlo: " << r.message << "\nrivlo: " << label << ": keeping the last good world\n";
            break;
        case engine::ScenePatchOutcome::Patched: {
            std::string changed;
            for (const std::string& p : r.changedObjects) changed += (changed.empty() ? "" : ", ") + p;
            std::cout << label << ": " << changed << " changed" << std::endl;
            watch_->Accept(std::move(edited));
            break;
        }
        case engine::ScenePatchOutcome::NeedsReload:
            std::cout << label << ": " << r.message << "; reloading the scene" << std::endl;
            scenes.LoadScene(scenes.activeBuildIndex());  // the watch starts again on the new load
            break;
    }
}

int WatchScene(TerrainSession& session, const fs::path& scene, int polls, const RecomposedCallback& recomposed) {
    SceneFileWatch watch(scene);
    if (!watch.readable()) {
        std::cerr << "rivlo: " << scene.string() << ": cannot read the scene to watch it\n";
        return 1;
    }
    std::cout << "watching " << scene.string() << " (interrupt to stop)" << std::endl;
    for (int i = 0; polls <= 0 || i < polls; ++i) {
        std::this_thread::sleep_for(kPollInterval);
        std::string edited;
        if (!watch.Poll(edited)) continue;
        const SceneEditResult r = ApplySceneEdit(session, watch.text(), edited);
        if (r.outcome == SceneEditOutcome::Rejected) {
            std::cerr << "rivlo: " << r.message << std::endl;
            continue;
        }
        watch.Accept(std::move(edited));
        std::cout << r.message << std::endl;
        if (r.outcome == SceneEditOutcome::Recomposed && !recomposed(session.writtenTiles())) return 1;
    }
    return 0;
}

}  // namespace rivlo::app
