#pragma once
// Shader property ids. An id is the 32-bit FNV-1a hash of the property's name, so ids are the
// same in every device and every run without a shared name table. Property stores keep the
// name beside the id and refuse a second name that hashes to a taken id.
#include <cstdint>
#include <string_view>

namespace engine {

using PropertyId = std::uint32_t;

constexpr PropertyId PropertyToId(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

}  // namespace engine
