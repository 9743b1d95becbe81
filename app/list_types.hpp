#pragma once
#include <string>
#include <vector>

namespace rivlo::app {

// Prints each component type a scene file can name, with its fields and their defaults in
// scene-file notation and its public operations; all types when `names` is empty.
int ListTypes(const std::vector<std::string>& names);

}  // namespace rivlo::app
