#pragma once
// The value a listener configured in a scene file passes to a public operation.
#include <string>
#include <variant>

namespace engine {

using Argument = std::variant<std::monostate, bool, int, float, std::string>;

}  // namespace engine
