#pragma once
// What every world of the command line gets before a scene loads: the game's component types
// and the built-in meshes that scene files may name.
#include <filesystem>
#include <string>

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
// The same for a scene named as a recording names it: a build-list name, or else a scene file
// relative to the asset root.
bool LoadNamedStartScene(engine::World& world, const std::filesystem::path& assets, const std::string& scene,
                         bool printError);
// How a recording names the scene a world is playing: its build-list name, else its file
// relative to the asset root (absolute when outside it).
std::string ReplayNameOfScene(engine::World& world, const std::filesystem::path& assets,
                              const std::filesystem::path& sceneFile);

}  // namespace rivlo::app
