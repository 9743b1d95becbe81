// Data-asset files, read into the terrain tile record (the largest data asset the engine has).
#include "engine/scene/scene_file.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::World& world = rivlo::fuzz::FuzzWorld();
    engine::TerrainData record;
    std::string error;
    engine::ReadDataAssetFile(world, rivlo::fuzz::WriteInput("asset.json", data, size),
                              *engine::RecordTypeInfo<engine::TerrainData>(), &record, error);
    world.log().Clear();
    return 0;
}
