/*
 * Guards the JSON parser and its number conversions. ParseJsonText measures nesting with a plain
 * character scan first, so text that is too deep never reaches the parser, and then turns the
 * parser's exceptions into an error string. The two converters check range before narrowing and
 * leave the output untouched on failure.
 */
#include "engine/core/json_text.hpp"

#include <cmath>
#include <limits>

namespace engine {

std::int64_t JsonNestingDepth(const std::string& text, std::int64_t stopAbove) {
    std::int64_t depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets behind it stay uncounted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            // With stopAbove 2, the text "[[[[" returns 3 at the third bracket.
            if (deepest > stopAbove) return deepest;
        } else if (c == ']' || c == '}') {
            // Unbalanced closers can take the depth below zero; the scan does not judge syntax,
            // and the parser refuses such text.
            --depth;
        }
    }
    return deepest;
}

bool ParseJsonText(const std::string& text, const std::string& label, std::int64_t maxDepth, nlohmann::json& out,
                   std::string& error) {
    if (JsonNestingDepth(text, maxDepth) > maxDepth) {
        error = label + ": arrays and objects are nested more than " + std::to_string(maxDepth) +
                " deep (the limit jsonDepth)";
        return false;
    }
    try {
        out = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // parse_error for bad syntax, out_of_range for numbers such as 1e400.
        error = label + ": not valid JSON (" + e.what() + ")";
        return false;
    }
    return true;
}

bool JsonToInt(const nlohmann::json& j, int& out) {
    // Checked first because the library also reports unsigned values as integers, and one above
    // the int64 range would wrap when read as signed.
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(v);
        return true;
    }
    // A number written as 3.0 is stored as floating point, so it is refused too.
    if (!j.is_number_integer()) return false;
    const auto v = j.get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
}

bool JsonToFloat(const nlohmann::json& j, float& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

}  // namespace engine
