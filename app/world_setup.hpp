#pragma once
// What every world of the command line gets before a scene loads: the game's component types
// and the built-in meshes that scene files may name.
#include <filesystem>

namespace engine {
class World;
class InputScript;
}  // namespace engine

namespace rivlo::app {

void PrepareWorld(engine::World& world);
// Reads the script when a file is given; prints the problem and returns false otherwise.
bool LoadOptionalScript(const std::filesystem::path& file, engine::InputScript& script);
// The asset root's build list, when it has one, then the scene file. On failure the world's
// log holds why; `printError` prints it for runs that do not echo the log.
bool LoadStartScene(engine::World& world, const std::filesystem::path& assets, const std::filesystem::path& scene,
                    bool printError);

}  // namespace rivlo::app
