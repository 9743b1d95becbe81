/*
 * Ticks a world until its terrain composer has no work left, and collects what happened on the
 * way. The session owns the world and a Watcher; Load() hooks the Watcher to the scene's composer,
 * ComposeAll() marks everything stale, and Settle() does the ticking. Meanwhile the composer's
 * callbacks fill the timings, the normal maps and the session's set of written tiles, which the
 * accessors then read. Load() has to succeed before anything is composed.
 */
#include "terrain_session.hpp"

#include <chrono>
#include <iostream>
#include <optional>
#include <utility>

#include "engine/gpu/gpu_device.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/data_cache.hpp"
#include "world_setup.hpp"

namespace rivlo::app {

namespace {

using Clock = std::chrono::steady_clock;
// Ten seconds of world time at kFrame a tick; real time may differ.
constexpr int kMaxFrames = 600;  // frames to wait for a composition and its spawn work
constexpr float kFrame = 1.0f / 60.0f;

engine::WorldSettings SessionSettings(const std::filesystem::path& assets, int threads) {
    engine::WorldSettings s;
    s.assetRoot = assets;
    s.workerThreads = threads;
    return s;
}

}  // namespace

// Pass timings, the progress line for long compositions, each tile's normal map, the tiles
// written back.
class TerrainSession::Watcher : public CompositionObserver {
public:
    explicit Watcher(std::set<const engine::TerrainTile*>& written) : written_(written) {}

    // A new pass name closes the running entry and opens another; a call with tile equal to
    // tileCount ends the pass. Entries are per run of a pass, so A, B, A gives three timings.
    void OnPass(std::string_view pass, int tile, int tileCount) override {
        const Clock::time_point now = Clock::now();
        if (!open_ || passes_.back().first != pass) {
            Close(now);
            passes_.emplace_back(std::string(pass), 0.0);
            passStart_ = now;
            open_ = true;
        }
        if (tile == tileCount) Close(now);
        // Shown only after the first second, then at most every 200 ms. With 4 tiles, tile 0 reads
        // 1/4 and the closing call with tile 4 is held at 4/4; the trailing blanks cover the rest
        // of a longer earlier line.
        if (now - start_ > std::chrono::seconds(1) && now - lastShown_ > std::chrono::milliseconds(200)) {
            std::cerr << "\rrivlo: composing: " << pass << ' ' << std::min(tile + 1, tileCount) << '/' << tileCount
                      << "          " << std::flush;
            lastShown_ = now;
            shown_ = true;
        }
    }
    void BeforeWriteBack(engine::TerrainTile& tile, const DataCache& cache) override {
        written_.insert(&tile);
        if (engine::RenderTexture* const* n = cache.normalMaps.Find(&tile); n && *n) {
            // Copied because the composer releases its render texture afterwards; storing the copy
            // frees the tile's previous one.
            auto copy = std::make_unique<engine::Texture>((*n)->Desc(), (*n)->Name());
            copy->CopyRegionFrom(**n, 0, 0, (*n)->Width(), (*n)->Height(), 0, 0);
            normals[&tile] = std::move(copy);
        }
    }
    // Leaves `normals` alone, so tiles this composition skips keep their last map. End() must have
    // closed the previous pass: with open_ set and passes_ empty, back() would be invalid.
    void Begin() {
        passes_.clear();
        start_ = Clock::now();
        lastShown_ = start_;
        shown_ = false;
    }
    void End() {
        Close(Clock::now());
        if (shown_) std::cerr << '\n';
    }
    nlohmann::json Timings() const {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& [pass, ms] : passes_) out.push_back({{"pass", pass}, {"milliseconds", ms}});
        return out;
    }

    std::map<const engine::TerrainTile*, std::unique_ptr<engine::Texture>> normals;

private:
    void Close(Clock::time_point now) {
        if (!open_) return;
        passes_.back().second += std::chrono::duration<double, std::milli>(now - passStart_).count();
        open_ = false;
    }

    std::set<const engine::TerrainTile*>& written_;
    std::vector<std::pair<std::string, double>> passes_;
    Clock::time_point start_, passStart_, lastShown_;
    bool open_ = false, shown_ = false;
};

// The Watcher may only bind its reference to written_ here, as that member is constructed later.
// The listeners capture `this`, so their ids are kept for the destructor.
TerrainSession::TerrainSession(const std::filesystem::path& assets, int threads, bool trace)
    : world_(SessionSettings(assets, threads)), watcher_(std::make_unique<Watcher>(written_)) {
    world_.log().EchoToStderr(true, engine::LogLevel::Warning);
    PrepareWorld(world_);
    world_.gpu().Trace().SetEnabled(trace);
    auto record = [this](const char* name) {
        return [this, name] { events_.push_back(std::string(name) + " frame " + std::to_string(world_.time().frameCount())); };
    };
    listeners_[0] = Geoloom::OnCancelUpdating.AddListener(record("OnCancelUpdating"));
    listeners_[1] = Geoloom::OnBeginUpdating.AddListener(record("OnBeginUpdating"));
    listeners_[2] = Geoloom::OnFinishedUpdating.AddListener(record("OnFinishedUpdating"));
    poolMark_ = world_.gpu().Pool().BeginScope();
}

// watcher_ is destroyed before world_, so the composer must let go of it first; listeners left
// behind would call into a dead session.
TerrainSession::~TerrainSession() {
    if (Geoloom* g = Geoloom::instance(world_)) g->observer = nullptr;
    Geoloom::OnCancelUpdating.RemoveListener(listeners_[0]);
    Geoloom::OnBeginUpdating.RemoveListener(listeners_[1]);
    Geoloom::OnFinishedUpdating.RemoveListener(listeners_[2]);
}

bool TerrainSession::Load(const std::filesystem::path& scene, std::string& error) {
    scene_ = scene;
    // The reason is already on standard error: the world's log echoes there.
    if (!LoadStartScene(world_, world_.config().assetRoot, scene, false)) {
        error = scene.string() + ": the scene did not load";
        return false;
    }
    Geoloom* composer = Geoloom::instance(world_);
    if (!composer) {
        error = scene.string() + ": the scene has no Geoloom component";
        return false;
    }
    composer->observer = watcher_.get();
    return true;
}

bool TerrainSession::ComposeAll(std::string& error) {
    if (!Geoloom::instance(world_)) {
        error = scene_.string() + ": the scene has no Geoloom component";
        return false;
    }
    composer().Invalidate(std::nullopt, InvalidateType::All);
    return Settle(error);
}

bool TerrainSession::Settle(std::string& error) {
    if (!Geoloom::instance(world_)) {
        error = scene_.string() + ": the scene has no Geoloom component";
        return false;
    }
    written_.clear();
    watcher_->Begin();
    frames_ = 0;
    // Runs one tick even when nothing is invalidated, so frames() is at least 1 afterwards.
    do {
        world_.Tick(kFrame);
        ++frames_;
    } while ((composer().needUpdate || composer().IsModifyingTerrain()) && frames_ < kMaxFrames);
    watcher_->End();
    // Tested again because the loop also ends at the cap: work that finishes on tick 600 is a
    // success.
    if (composer().needUpdate || composer().IsModifyingTerrain()) {
        error = scene_.string() + ": the composition did not finish in " + std::to_string(kMaxFrames) + " frames";
        return false;
    }
    if (composer().terrains().empty()) {
        error = scene_.string() + ": the composer found no terrain tiles";
        return false;
    }
    return true;
}

nlohmann::json TerrainSession::Timings() const { return watcher_->Timings(); }

// Null for a tile with no captured map. The Watcher owns the texture, and the pointer dies when
// that tile's map is captured again.
const engine::Texture* TerrainSession::NormalMap(const engine::TerrainTile& tile) const {
    auto it = watcher_->normals.find(&tile);
    return it == watcher_->normals.end() ? nullptr : it->second.get();
}

// Uses the constructor's mark, taken before any scene loads, not one from the last Settle().
std::size_t TerrainSession::OutstandingRenderTextures() {
    return world_.gpu().Pool().Outstanding(poolMark_).size();
}

}  // namespace rivlo::app
