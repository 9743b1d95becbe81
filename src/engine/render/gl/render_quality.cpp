/*
 * Turns the current quality level into one of three fixed sets of render settings. A level named
 * like a preset gets that preset; any other name is judged by its position in the list.
 */
#include "engine/render/gl/render_quality.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "engine/settings/quality_levels.hpp"

namespace engine {

namespace {

constexpr RenderQuality kLow{.resolutionScale = 0.5f, .shadows = false, .shadowMapSize = 1024, .drawDistance = 150,
                             .terrainCells = 64, .terrainLodDistance = 30, .meshDetail = 0, .grassCellStep = 8,
                             .grassDistance = 20, .treeDistance = 150, .treeImpostorDistance = 40};
constexpr RenderQuality kMedium{.resolutionScale = 0.75f, .shadows = true, .shadowMapSize = 1024, .drawDistance = 400,
                                .terrainCells = 64, .terrainLodDistance = 100, .meshDetail = 1, .grassCellStep = 2,
                                .grassDistance = 50, .treeDistance = 400, .treeImpostorDistance = 100};
constexpr RenderQuality kHigh{.resolutionScale = 1.0f, .shadows = true, .shadowMapSize = 2048, .drawDistance = 1000,
                              .terrainCells = 128, .terrainLodDistance = 200, .meshDetail = 2, .grassCellStep = 1,
                              .grassDistance = 80, .treeDistance = 600, .treeImpostorDistance = 200};

bool SameName(std::string_view a, std::string_view b) {
    // The four-iterator form also compares lengths, so a mere prefix does not match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // The casts matter because tolower is undefined for negative char values other than EOF.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

RenderQuality RenderQualityForLevel(int level, int levelCount) {
    // A single level would make the division below divide by zero.
    if (levelCount <= 1) return kHigh;
    // Out-of-range levels are clamped to the nearest end. With six levels, 0 and 1 give 0 and 0.2
    // (low), 2 and 3 give 0.4 and 0.6 (medium), 4 and 5 give 0.8 and 1 (high).
    const float t = static_cast<float>(std::clamp(level, 0, levelCount - 1)) / static_cast<float>(levelCount - 1);
    if (t < 1.0f / 3.0f) return kLow;
    if (t < 2.0f / 3.0f) return kMedium;
    return kHigh;
}

// Names win over position, so a level called "low" gets kLow even when it is last in the list.
RenderQuality RenderQualityFor(const QualityLevels& levels) {
    const std::string_view name = levels.currentName();
    if (SameName(name, "Low")) return kLow;
    if (SameName(name, "Medium")) return kMedium;
    if (SameName(name, "High")) return kHigh;
    return RenderQualityForLevel(levels.current(), levels.count());
}

}  // namespace engine
