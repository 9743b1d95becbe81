// Spline files.
#include "engine/splines/spline_json.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The result is dropped, since the harness watches for crashes and not for values.
    engine::ReadSplines(rivlo::fuzz::Text(data, size), "fuzz.json");
    return 0;
}
