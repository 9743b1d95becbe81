// Height images of terrain tiles (16-bit PNG or raw), read for a 33 x 33 tile.
#include "engine/terrain/terrain_height_source.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::HeightCodesFromFile(rivlo::fuzz::WriteInput("height.png", data, size), 33);
    engine::HeightCodesFromFile(rivlo::fuzz::WriteInput("height.raw", data, size), 33);
    return 0;
}
