#include "world_setup.hpp"

#include <iostream>

#include "engine/input/input_script.hpp"
#include "engine/render/gl/builtin_meshes.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/world.hpp"
#include "game_registry.hpp"

namespace rivlo::app {

void PrepareWorld(engine::World& world) {
    RegisterGameTypes(world.types());
    engine::AddBuiltinMeshes(world.assets());
}

bool LoadOptionalScript(const std::filesystem::path& file, engine::InputScript& script) {
    std::string error;
    if (file.empty() || script.Load(file, error)) return true;
    std::cerr << error << '\n';
    return false;
}

bool LoadStartScene(engine::World& world, const std::filesystem::path& assets, const std::filesystem::path& scene,
                    bool printError) {
    if (std::filesystem::exists(assets / "build.json")) world.scenes().LoadBuildList("build.json");
    if (world.scenes().LoadSceneFileNow(scene)) return true;
    if (printError && !world.log().entries().empty()) std::cerr << world.log().entries().back().text << '\n';
    return false;
}

}  // namespace rivlo::app
