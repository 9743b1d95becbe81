/*
 * Lets terrain tests drive a composer frame by frame and read back what it composed. A test calls
 * Grid, which registers the new tiles with the composer, then adds modifiers and calls Tick; the
 * results come from each tile's height map, the recorded events and the world's log. The event
 * listeners hang on Geoloom's static events rather than on one composer, so they must be removed
 * when the fixture dies.
 */
#pragma once
// A headless world with a composer and a grid of tiles below it, ticked with a fixed frame
// time; the composer's static events are recorded with the frame they came in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "support/terrain_grid.hpp"
#include "support/terrain_test_modifiers.hpp"
#include "support/test_world.hpp"
#include "terrain/core/geoloom.hpp"

namespace rivlo::test {

constexpr float kFrame = 0.02f;

// The listeners capture `this`, so a copy would leave them pointing at the original; hence the
// deleted copy operations.
struct ComposerWorld {
    explicit ComposerWorld(int threads = 2) : world(Settings(threads)) {
        world.log().EchoToStderr(false);
        composerObject = &world.CreateObject("Terrain");
        composer = &composerObject->AddComponent<Geoloom>();
        ids[0] = Geoloom::OnCancelUpdating.AddListener([this] { events.push_back(Event("Cancel")); });
        ids[1] = Geoloom::OnBeginUpdating.AddListener([this] { events.push_back(Event("Begin")); });
        ids[2] = Geoloom::OnFinishedUpdating.AddListener([this] { events.push_back(Event("Finished")); });
    }
    // Runs before the members are destroyed, so an event raised while the world shuts down cannot
    // reach the `events` vector, which is gone before `world`. Each id must go back to the event
    // that issued it.
    ~ComposerWorld() {
        Geoloom::OnCancelUpdating.RemoveListener(ids[0]);
        Geoloom::OnBeginUpdating.RemoveListener(ids[1]);
        Geoloom::OnFinishedUpdating.RemoveListener(ids[2]);
    }
    ComposerWorld(const ComposerWorld&) = delete;
    ComposerWorld& operator=(const ComposerWorld&) = delete;

    static engine::WorldSettings Settings(int threads) {
        engine::WorldSettings s = engine::testing::IsolatedWorldSettings();
        s.workerThreads = threads;
        return s;
    }

    // An n × m grid of tiles of `size` from `origin` below the composer.
    void Grid(int n, int m, engine::Vector3 size = {100, 50, 100}, int resolution = 33,
              engine::Vector3 origin = {0, 0, 0}) {
        const auto added = AddTileGrid(world, composerObject->transform(), n, m, size, resolution, origin);
        tiles.insert(tiles.end(), added.begin(), added.end());
        // Without this the composer is not told about tiles added after it was created.
        composer->SyncTerrainList();
    }
    engine::TerrainTile& AddTile(const std::string& name, engine::Vector3 corner, engine::Vector3 size, int resolution,
                                 bool withData = true) {
        // Qualified because the member hides the free function of the same name. The tile is
        // neither put in `tiles` nor synced with the composer here.
        return test::AddTile(world, composerObject->transform(), name, corner, size, resolution, withData);
    }
    template <class M>
    M& AddModifier(const std::string& name, engine::Transform* parent = nullptr) {
        engine::SceneObject& o = world.CreateObject(name, parent ? parent : &composerObject->transform());
        return o.AddComponent<M>();
    }

    // `n` must be the width given to Grid, as tiles are looked up row by row: (1, 2) in a grid 3
    // wide is index 2 * 3 + 1 = 7. The index is not checked.
    engine::TerrainTile& Tile(int x, int z, int n) { return *tiles[static_cast<std::size_t>(z * n + x)]; }
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Tick(kFrame);
    }
    std::string Event(const std::string& what) {
        // Gives strings such as "Begin@3" for frame 3.
        return what + "@" + std::to_string(world.time().frameCount());
    }
    // Stored heights of a tile's GPU copy, as fractions of the range.
    static float HeightAt(const engine::TerrainTile& t, int x, int z) {
        return t.terrainData->heightmapTexture().LoadChannel(x, z, 0);
    }
    // Compares exactly, so pass a value that went through R16: 0.5 lies between two 16-bit codes
    // and would never match.
    static bool IsFlatAt(const engine::TerrainTile& t, float value) {
        const engine::RenderTexture& h = t.terrainData->heightmapTexture();
        for (int z = 0; z < h.Height(); ++z)
            for (int x = 0; x < h.Width(); ++x)
                if (h.LoadChannel(x, z, 0) != value) return false;
        return true;
    }
    std::vector<std::string> Errors() {
        std::vector<std::string> out;
        for (const auto& e : world.log().entries())
            if (e.level == engine::LogLevel::Error) out.push_back(e.text);
        return out;
    }

    engine::World world;
    engine::SceneObject* composerObject = nullptr;
    Geoloom* composer = nullptr;
    std::vector<engine::TerrainTile*> tiles;
    std::vector<std::string> events;
    int ids[3] = {0, 0, 0};
};

// Quantised like the R16 height maps.
inline float R16(float v) { return engine::DecodeUNorm16(engine::EncodeUNorm16(v)); }

}  // namespace rivlo::test
