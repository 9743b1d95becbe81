#pragma once
// Command-line checks whose messages say in words what is allowed.
#include <CLI/CLI.hpp>
#include <string>

namespace rivlo::app {

// "--quality": an index of the world's quality levels, listed by name when wrong.
std::string QualityOptionHelp();
CLI::Validator QualityLevelCheck();

}  // namespace rivlo::app
