/*
 * Takes the quality level names from a default WorldSettings and uses them for the help text, the
 * check and its error message, so that all three agree on what is allowed.
 */
#include "option_checks.hpp"

#include <charconv>

#include "engine/scene/world.hpp"

namespace rivlo::app {

namespace {

std::string LevelList() {
    const std::vector<std::string> names = engine::WorldSettings().qualityLevels;
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) list += (i ? ", " : "") + std::to_string(i) + " " + names[i];
    return list;
}

}  // namespace

std::string QualityOptionHelp() { return "quality level: " + LevelList() + " (default: the stored or default one)"; }

CLI::Validator QualityLevelCheck() {
    // CLI11 takes an empty string as acceptance and any other text as the error to show.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            const int count = static_cast<int>(engine::WorldSettings().qualityLevels.size());
            int level = -1;
            const char* end = text.data() + text.size();
            auto r = std::from_chars(text.data(), end, level);
            // Requiring the parse to reach `end` refuses "2x", which from_chars alone would read
            // as 2. Empty text fails with an error code.
            if (r.ec == std::errc() && r.ptr == end && level >= 0 && level < count) return {};
            return "the quality levels are " + LevelList() + "; \"" + text + "\" is none of them";
        },
        "LEVEL");
}

}  // namespace rivlo::app
