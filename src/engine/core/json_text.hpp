#pragma once
// JSON from outside the program, read without surprises: every failure of the parser becomes a
// message naming the file and the place (never an exception), nesting deeper than a limit is
// refused before anything is built, and numbers are converted only when they fit.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

// False with `error` ("LABEL: not valid JSON (...)" or "LABEL: nesting ...") on failure.
bool ParseJsonText(const std::string& text, const std::string& label, std::int64_t maxDepth, nlohmann::json& out,
                   std::string& error);

// The deepest nesting of arrays and objects in JSON text (strings skipped); stops counting
// once past `stopAbove`.
std::int64_t JsonNestingDepth(const std::string& text, std::int64_t stopAbove);

// A whole number that fits an int; false for any other value.
bool JsonToInt(const nlohmann::json& j, int& out);
// A number that fits a float (finite, at most FLT_MAX in size); false for any other value.
bool JsonToFloat(const nlohmann::json& j, float& out);

}  // namespace engine
