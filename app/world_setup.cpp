/*
 * Prepares a world and loads its first scene, with helpers that turn a scene into a name and back.
 * PrepareWorld() comes first, since scene files refer to the types and meshes it registers. The
 * build list is loaded before the scene, and ReplayNameOfScene() afterwards asks the world whether
 * its active scene came from that list.
 */
#include "world_setup.hpp"

#include <iostream>

#include "engine/input/input_script.hpp"
#include "engine/render/gl/builtin_meshes.hpp"
#include "engine/scene/assets.hpp"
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
    // An empty path is a success and leaves `script` as it was.
    if (file.empty() || script.Load(file, error)) return true;
    std::cerr << error << '\n';
    return false;
}

namespace {

void LoadBuildList(engine::World& world, const std::filesystem::path& assets) {
    // The list is optional, and its result is not passed on: the scene load alone decides success.
    if (std::filesystem::exists(assets / "build.json")) world.scenes().LoadBuildList("build.json");
}

bool LoadFile(engine::World& world, const std::filesystem::path& scene, bool printError) {
    if (world.scenes().LoadSceneFileNow(scene)) return true;
    // Prints only the newest entry; callers that echo the log pass false so it does not appear
    // twice.
    if (printError && !world.log().entries().empty()) std::cerr << world.log().entries().back().text << '\n';
    return false;
}

}  // namespace

bool LoadStartScene(engine::World& world, const std::filesystem::path& assets, const std::filesystem::path& scene,
                    bool printError) {
    LoadBuildList(world, assets);
    return LoadFile(world, scene, printError);
}

bool LoadNamedStartScene(engine::World& world, const std::filesystem::path& assets, const std::string& scene,
                         bool printError) {
    LoadBuildList(world, assets);
    const engine::SceneManager& scenes = world.scenes();
    const int index = scenes.BuildIndexOf(scene);
    // A name missing from the build list gives a negative index and is then resolved as a file
    // path.
    return LoadFile(world, world.assets().Resolve(index >= 0 ? scenes.buildFile(index) : scene), printError);
}

std::string ReplayNameOfScene(engine::World& world, const std::filesystem::path& assets,
                              const std::filesystem::path& sceneFile) {
    if (world.scenes().activeBuildIndex() >= 0) return world.scenes().activeSceneName();
    std::error_code ec;
    const std::filesystem::path relative = std::filesystem::relative(sceneFile, assets, ec);
    // With assets in /game, /game/scenes/a.json becomes scenes/a.json, while /tmp/a.json would
    // start with ".." and is named by its absolute path.
    if (ec || relative.empty() || *relative.begin() == "..") return std::filesystem::absolute(sceneFile, ec).string();
    return relative.generic_string();
}

}  // namespace rivlo::app
