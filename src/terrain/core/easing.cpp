/*
 * Turns a blend shape into the keyword that selects it in a shader, and lists the shapes by number
 * and name.
 */
#include "terrain/core/easing.hpp"

namespace rivlo {

namespace {
// The numbers have to match the BlendShape enumerators.
constexpr engine::EnumEntry kBlendShapes[] = {
    {0, "Linear"}, {1, "Smoothstep"}, {2, "EaseIn"}, {3, "EaseOut"}, {4, "EaseInOut"}};
}  // namespace

std::span<const engine::EnumEntry> EnumEntries(BlendShape*) {
    return kBlendShapes;
}

std::string Easing::Keyword(std::string_view key) const {
    const char* suffix = nullptr;
    switch (blend) {
        case BlendShape::Linear:
            return {};
        case BlendShape::Smoothstep:
            suffix = "SMOOTHSTEP";
            break;
        case BlendShape::EaseIn:
            suffix = "EASEIN";
            break;
        case BlendShape::EaseOut:
            suffix = "EASEOUT";
            break;
        case BlendShape::EaseInOut:
            suffix = "EASEINOUT";
            break;
    }
    // Still null when blend holds a number outside the enumeration, such as 7; that counts as no
    // keyword, like Linear.
    if (!suffix) return {};
    std::string k(key);
    // Joined without a separator: "_FALLOFF" with EaseIn gives "_FALLOFFEASEIN".
    k += suffix;
    return k;
}

void Easing::EnableKeyword(std::string_view key, std::vector<std::string>& keywords) const {
    std::string k = Keyword(key);
    if (!k.empty()) keywords.push_back(std::move(k));
}

}  // namespace rivlo
