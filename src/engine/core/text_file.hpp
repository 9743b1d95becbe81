#pragma once
// Whole-file reads for the engine's text formats (scenes, scripts, settings).
#include <filesystem>
#include <string>

namespace engine {

// False with `error` ("FILE: cannot open file") when the file cannot be read.
bool ReadTextFile(const std::filesystem::path& file, std::string& text, std::string& error);

}  // namespace engine
