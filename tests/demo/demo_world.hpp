#pragma once
// The shipped game as a newcomer meets it: the build list, the menu and riding scenes and the
// demo script from assets/, in a headless world with the ride measured.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input_script.hpp"
#include "engine/render/gl/builtin_meshes.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "game/car_selector.hpp"
#include "game/orvane_ads.hpp"
#include "game/ride_stats.hpp"
#include "game_registry.hpp"
#include "support/test_world.hpp"
#include "terrain/core/terrain_util.hpp"

namespace rivlo::testing {

inline engine::WorldSettings DemoSettings() {
    engine::WorldSettings s = engine::testing::IsolatedWorldSettings();
    s.assetRoot = RIVLO_SOURCE_DIR "/assets";
    return s;
}

struct DemoWorld {
    static constexpr int kFps = 60;
    engine::World world{DemoSettings()};
    engine::InputScript script;
    std::unique_ptr<engine::InputScriptPlayer> player;
    long frame = 0;  // frames played since the script was set

    DemoWorld() {
        // Class-level values live for the process; each test starts as a fresh launch.
        CarSelector::carIndex = 0;
        OrvaneAds::reklamSayisi = 0;
        RegisterGameTypes(world.types());
        engine::AddBuiltinMeshes(world.assets());
        world.system<RideStats>();
        EXPECT_TRUE(world.scenes().LoadBuildList("build.json"));
    }

    // The script's clock starts with the next frame played.
    void Script(const std::string& text) {
        std::string error;
        ASSERT_TRUE(script.Parse(text, "test script", error)) << error;
        player = std::make_unique<engine::InputScriptPlayer>(script);
    }
    void ScriptFile(const char* file) {
        std::string error;
        ASSERT_TRUE(script.Load(std::string(RIVLO_SOURCE_DIR "/assets/") + file, error)) << error;
        player = std::make_unique<engine::InputScriptPlayer>(script);
    }

    // Plays on for `seconds` at a fixed frame rate; `each` sees the world after every frame,
    // with the script time at the frame's end.
    void Play(double seconds, const std::function<void(double)>& each = {}) {
        const int frames = static_cast<int>(seconds * kFps + 0.5);
        for (int i = 0; i < frames; ++i, ++frame) {
            if (player) player->Apply(world, static_cast<double>(frame) / kFps);
            world.Tick(1.0f / kFps);
            if (each) each(static_cast<double>(frame + 1) / kFps);
        }
    }

    const RideSummary& summary() { return world.system<RideStats>().summary(); }
    bool Active(const char* path) {
        engine::SceneObject* o = world.Find(path);
        return o && o->activeInHierarchy();
    }
    template <typename T>
    T* Get(const char* path) {
        engine::SceneObject* o = world.Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    // The tile under world point (x, z), or null off the world.
    engine::TerrainTile* TileAt(float x, float z) {
        std::vector<engine::TerrainTile*> tiles;
        if (engine::SceneObject* terrain = world.Find("Terrain")) terrain->GetComponentsInChildren<engine::TerrainTile>(tiles);
        for (engine::TerrainTile* t : tiles) {
            const engine::Bounds b = t->worldBounds();
            if (x >= b.min().x && x < b.max().x && z >= b.min().z && z < b.max().z) return t;
        }
        return nullptr;
    }
    // The 8-bit weight of `layer` in the alpha cell holding world point (x, z): 0 where the
    // tile lacks the layer, −1 off the world.
    int LayerAt(const std::shared_ptr<engine::TerrainLayer>& layer, float x, float z) {
        engine::TerrainTile* t = TileAt(x, z);
        if (!t) return -1;
        const int slot = TerrainUtil::FindTextureChannelIndex(*t, layer);
        if (slot < 0) return 0;
        const engine::RenderTexture& a = t->terrainData->alphamapTexture(slot / 4);
        const engine::Vector3 corner = t->GetPosition();
        const float cellsPerMetre = static_cast<float>(a.Width()) / t->terrainData->size.x;
        const int cx = static_cast<int>((x - corner.x) * cellsPerMetre), cz = static_cast<int>((z - corner.z) * cellsPerMetre);
        return static_cast<int>(a.LoadChannel(cx, cz, slot % 4) * 255.0f + 0.5f);
    }
    // Warnings and errors, one a line, for failure messages.
    std::string Problems() {
        std::string out;
        for (const auto& e : world.log().entries())
            if (e.level != engine::LogLevel::Info) out += e.text + '\n';
        return out;
    }
};

}  // namespace rivlo::testing
