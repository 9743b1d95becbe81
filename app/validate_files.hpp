#pragma once
#include <filesystem>
#include <vector>

namespace rivlo::app {

// Reads scene, template and input-script files as the game would and reports every problem;
// returns the process exit code.
int ValidateFiles(const std::vector<std::filesystem::path>& files, const std::filesystem::path& assets);

}  // namespace rivlo::app
