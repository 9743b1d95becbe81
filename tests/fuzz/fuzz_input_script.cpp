// Input scripts and recorded rides (the same format).
#include "engine/input/input_script.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::InputScript script;
    std::string error;
    script.Parse(rivlo::fuzz::Text(data, size), "fuzz.txt", error);
    return 0;
}
