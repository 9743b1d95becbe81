#include "world_setup.hpp"

#include "engine/render/gl/builtin_meshes.hpp"
#include "engine/scene/world.hpp"
#include "game_registry.hpp"

namespace rivlo::app {

void PrepareWorld(engine::World& world) {
    RegisterGameTypes(world.types());
    engine::AddBuiltinMeshes(world.assets());
}

}  // namespace rivlo::app
