#pragma once
// A headless world that loads a scene and composes its terrain to the end: what the tools that
// read composed terrain share. It records the composer's events with their frames, each pass's
// time, each tile's normal map just before the composer releases it, and which tiles the last
// composition wrote.
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/gpu/texture.hpp"
#include "engine/scene/world.hpp"
#include "terrain/core/geoloom.hpp"

namespace rivlo::app {

class TerrainSession {
public:
    TerrainSession(const std::filesystem::path& assets, int threads, bool trace);
    ~TerrainSession();
    TerrainSession(const TerrainSession&) = delete;
    TerrainSession& operator=(const TerrainSession&) = delete;

    // Loads the scene and finds its composer; false with `error` ("FILE: problem").
    bool Load(const std::filesystem::path& scene, std::string& error);
    // Invalidates every tile and composes them.
    bool ComposeAll(std::string& error);
    // Composes whatever is invalidated now, to the end (spawn work included).
    bool Settle(std::string& error);

    engine::World& world() { return world_; }
    // The scene's composer; Load() has made sure there is one (a reload may replace it).
    Geoloom& composer() { return *Geoloom::instance(world_); }
    const std::filesystem::path& scene() const { return scene_; }
    // Frames the last composition took; the composer's events so far ("OnBeginUpdating frame 2").
    int frames() const { return frames_; }
    const std::vector<std::string>& events() const { return events_; }
    // Milliseconds per pass of the last composition, in pass order.
    nlohmann::json Timings() const;
    // The normal map of each tile as last composed.
    const engine::Texture* NormalMap(const engine::TerrainTile& tile) const;
    // Tiles the last composition wrote back.
    const std::set<const engine::TerrainTile*>& writtenTiles() const { return written_; }
    std::size_t OutstandingRenderTextures();

private:
    class Watcher;
    engine::World world_;
    std::unique_ptr<Watcher> watcher_;
    std::filesystem::path scene_;
    std::vector<std::string> events_;
    std::set<const engine::TerrainTile*> written_;
    std::uint64_t poolMark_ = 0;
    int frames_ = 0;
    int listeners_[3] = {0, 0, 0};
};

}  // namespace rivlo::app
