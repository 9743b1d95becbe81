#pragma once
// What every world of the command line gets before a scene loads: the game's component types
// and the built-in meshes that scene files may name.
namespace engine {
class World;
}

namespace rivlo::app {

void PrepareWorld(engine::World& world);

}  // namespace rivlo::app
