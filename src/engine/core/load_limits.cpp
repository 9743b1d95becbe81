/*
 * Maps limit names to members of LoadLimits, so that one table serves both lookup and error text.
 * SetLoadLimit splits the assignment at the first '=', finds the name in the table and writes
 * through the member pointer only after the value has passed its checks.
 */
#include "engine/core/load_limits.hpp"

#include <charconv>

namespace engine {

std::span<const LoadLimitInfo> LoadLimitTable() {
    static const LoadLimitInfo table[] = {
        {"fileBytes", &LoadLimits::fileBytes, "bytes in one scene, template, data, script or media file"},
        {"jsonDepth", &LoadLimits::jsonDepth, "nesting of JSON arrays and objects in one file"},
        {"depth", &LoadLimits::depth, "nesting of scene objects, template instances included"},
        {"objects", &LoadLimits::objects, "objects one scene or template makes, templates expanded"},
        {"particles", &LoadLimits::particles, "capacity of one particle system"},
        {"arrayLength", &LoadLimits::arrayLength, "elements of one array field"},
    };
    return table;
}

bool SetLoadLimit(LoadLimits& limits, std::string_view assignment, std::string& error) {
    const std::size_t eq = assignment.find('=');
    // Without an '=' eq is npos and the name is the whole text, so a known name alone gets the
    // NAME=VALUE message below.
    const std::string_view name = assignment.substr(0, eq);
    std::string known;
    for (const LoadLimitInfo& info : LoadLimitTable()) {
        // Collects the names passed so far; the list is complete when no entry matches, which is
        // when the message uses it.
        known += (known.empty() ? "" : ", ") + std::string(info.name);
        if (name != info.name) continue;
        if (eq == std::string_view::npos) {
            error = "limit " + std::string(name) + ": expected NAME=VALUE";
            return false;
        }
        const std::string_view text = assignment.substr(eq + 1);
        std::int64_t v = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        // The pointer test refuses trailing characters such as "12x". An empty value, a leading
        // space or plus sign, and an overflow already fail in from_chars.
        if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < 1) {
            error = "limit " + std::string(name) + ": \"" + std::string(text) + "\" is not a whole number from 1";
            return false;
        }
        limits.*info.value = v;
        return true;
    }
    error = "unknown limit \"" + std::string(name) + "\" (" + known + ")";
    return false;
}

}  // namespace engine
