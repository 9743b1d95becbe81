// Scene files: any bytes are read as a scene, with templates from the shipped assets.
#include "engine/scene/scene_file.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::World& world = rivlo::fuzz::FuzzWorld();
    engine::SceneFileContent content;
    std::string error;
    if (engine::ReadSceneText(world, rivlo::fuzz::Text(data, size), "fuzz.json", content, error))
        engine::DiscardDormant(world, content.roots);
    world.log().Clear();
    return 0;
}
