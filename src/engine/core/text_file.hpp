#pragma once
// Whole-file reads for the engine's text formats (scenes, scripts, settings).
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

namespace engine {

// False with `error` ("FILE: cannot open file") when the file cannot be read. Only regular
// files are read (never a device, a pipe or a folder), and never more than `maxBytes`: a
// larger file is refused without reading it.
bool ReadTextFile(const std::filesystem::path& file, std::string& text, std::string& error,
                  std::int64_t maxBytes = std::numeric_limits<std::int64_t>::max());

}  // namespace engine
