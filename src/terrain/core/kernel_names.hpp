#pragma once
// Property ids and keyword tests for names built from a prefix and a suffix ("_Falloff" +
// "Noise2", "_FALLOFF" + "FBM"), without building strings: kernels read them every row.
#include <array>
#include <string_view>

#include "engine/gpu/property_id.hpp"
#include "engine/gpu/shader.hpp"

namespace rivlo {

// PropertyToId(prefix + suffix).
constexpr engine::PropertyId PrefixedId(std::string_view prefix, std::string_view suffix) {
    std::uint32_t h = 2166136261u;
    for (std::string_view part : {prefix, suffix})
        for (char c : part) {
            h ^= static_cast<std::uint8_t>(c);
            h *= 16777619u;
        }
    return h;
}

// IsKeywordEnabled(prefix + suffix); names longer than 95 characters are never enabled.
inline bool PrefixedKeyword(const engine::PassContext& c, std::string_view prefix, std::string_view suffix) {
    std::array<char, 96> name{};
    if (prefix.size() + suffix.size() > name.size()) return false;
    std::copy(prefix.begin(), prefix.end(), name.begin());
    std::copy(suffix.begin(), suffix.end(), name.begin() + static_cast<std::ptrdiff_t>(prefix.size()));
    return c.IsKeywordEnabled(std::string_view(name.data(), prefix.size() + suffix.size()));
}

}  // namespace rivlo
