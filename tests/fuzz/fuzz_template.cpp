// Template files, read from a path like any template a scene names.
#include "engine/scene/scene_file.hpp"
#include "engine/scene/template.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::World& world = rivlo::fuzz::FuzzWorld();
    std::string error;
    engine::ReadTemplateFile(world, rivlo::fuzz::WriteInput("template.json", data, size), error);
    world.log().Clear();
    return 0;
}
