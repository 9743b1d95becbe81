#include "engine/render/gl/render_quality.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "engine/settings/quality_levels.hpp"

namespace engine {

namespace {

constexpr RenderQuality kLow{0.5f, false, 1024, 150, 32, 0, 4, 30, 150};
constexpr RenderQuality kMedium{0.75f, true, 1024, 400, 64, 1, 2, 50, 400};
constexpr RenderQuality kHigh{1.0f, true, 2048, 1000, 128, 2, 1, 80, 600};

bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

RenderQuality RenderQualityForLevel(int level, int levelCount) {
    if (levelCount <= 1) return kHigh;
    const float t = static_cast<float>(std::clamp(level, 0, levelCount - 1)) / static_cast<float>(levelCount - 1);
    if (t < 1.0f / 3.0f) return kLow;
    if (t < 2.0f / 3.0f) return kMedium;
    return kHigh;
}

RenderQuality RenderQualityFor(const QualityLevels& levels) {
    const std::string_view name = levels.currentName();
    if (SameName(name, "Low")) return kLow;
    if (SameName(name, "Medium")) return kMedium;
    if (SameName(name, "High")) return kHigh;
    return RenderQualityForLevel(levels.current(), levels.count());
}

}  // namespace engine
