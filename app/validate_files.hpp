#pragma once
#include <filesystem>
#include <vector>

#include "engine/core/load_limits.hpp"

namespace rivlo::app {

// Reads scene, template and input-script files as the game would and reports every problem;
// returns the process exit code.
// Nonsense values are errors here, where a ride would warn and carry on.
int ValidateFiles(const std::vector<std::filesystem::path>& files, const std::filesystem::path& assets,
                  const engine::LoadLimits& limits = {});

}  // namespace rivlo::app
