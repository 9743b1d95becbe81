// The stored settings file: read, changed and saved again.
#include "engine/core/log.hpp"
#include "engine/settings/stored_settings.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The file has to be on disk before the settings object is built from its path. Writing
    // truncates it, which drops what Save left from the previous input.
    const auto file = rivlo::fuzz::WriteInput("settings.json", data, size);
    engine::Log log;
    engine::StoredSettings settings(file, log);
    settings.SetInt("QualityLevel", settings.GetInt("QualityLevel", 1) + 1);
    settings.GetFloat("Volume");
    settings.GetString("Name");
    settings.Save();
    return 0;
}
