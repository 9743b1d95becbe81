/*
 * Gives a test an isolated world in which the game's component types and a one-pass test shader
 * are already registered, so scenes can be read and materials created straight away. Load turns
 * JSON text into live objects, and Get then fetches their components by object path; Object and
 * Tile build in code instead. All of them work on the one world member, so the references they
 * return must not outlive the struct.
 */
#pragma once
// A world with the game's types for the stamp tests: scenes from text, a material of a test
// shader to prepare, tiles made in code.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/type_registry.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "game_registry.hpp"
#include "support/test_world.hpp"

namespace rivlo::testing {

inline constexpr const char* kTestStampShader = "Hidden/Test/Stamp";

struct StampsWorld {
    engine::World world{engine::testing::IsolatedWorldSettings()};

    StampsWorld() {
        RegisterGameTypes(world.types());
        world.gpu().Shaders().Register(
            kTestStampShader,
            {{"p", engine::TexelPass([](auto&, auto, int, int) { return engine::Vector4{}; })}});
    }

    // Empty when the scene went live, else the reader's message.
    std::string Load(const std::string& json, const std::string& label = "stamps-test.json") {
        engine::SceneFileContent content;
        std::string error;
        if (!engine::ReadSceneText(world, json, label, content, error)) return error;
        // Two passes on purpose: every root is attached before the first one is awakened, so code
        // that runs on awakening can already find objects under the other roots.
        for (engine::SceneObject* o : content.roots) world.AttachRoot(*o);
        for (engine::SceneObject* o : content.roots) world.Awaken(*o);
        return {};
    }

    template <typename T>
    T& Get(const std::string& path) {
        engine::SceneObject* o = world.Find(path);
        EXPECT_NE(o, nullptr) << path;
        T* c = o ? o->GetComponent<T>() : nullptr;
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }

    std::unique_ptr<engine::Material> NewMaterial() {
        return world.gpu().CreateMaterial(kTestStampShader);
    }

    engine::Transform& Object(const std::string& name, engine::Vector3 position,
                              engine::Transform* parent = nullptr) {
        engine::SceneObject& o = world.CreateObject(name, parent);
        o.transform().SetPosition(position);
        return o.transform();
    }

    engine::TerrainTile& Tile(engine::Vector3 corner, engine::Vector3 size, int resolution) {
        // Each tile gets its own data, filled in before the component receives it. The object is
        // always named "Tile", so with several tiles use the returned reference, not a path.
        auto data = std::make_shared<engine::TerrainData>();
        data->size = size;
        data->heightmapResolution = resolution;
        engine::SceneObject& o = world.CreateObject("Tile");
        o.transform().SetPosition(corner);
        return o.AddComponent<engine::TerrainTile>(data);
    }
};

}  // namespace rivlo::testing
