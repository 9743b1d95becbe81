// Build lists, read from the asset folder.
#include "engine/scene/scene_manager.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The scratch folder is the asset root here, so the relative name below resolves to the file
    // WriteInput makes.
    engine::World& world = rivlo::fuzz::FuzzWorld(rivlo::fuzz::ScratchFolder());
    rivlo::fuzz::WriteInput("build.json", data, size);
    world.scenes().LoadBuildList("build.json");
    world.log().Clear();
    return 0;
}
