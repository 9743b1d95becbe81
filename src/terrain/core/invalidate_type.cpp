/*
 * Gives each composition scope its display name from one table, which also lists the choices as
 * enum entries; an unlisted value reads "?".
 */
#include "terrain/core/invalidate_type.hpp"

namespace rivlo {

namespace {
constexpr engine::EnumEntry kInvalidateTypes[] = {{0, "All"}, {1, "Splats"}, {2, "Tree"}};
}

std::span<const engine::EnumEntry> EnumEntries(InvalidateType*) { return kInvalidateTypes; }

const char* InvalidateTypeName(InvalidateType type) {
    for (const engine::EnumEntry& e : kInvalidateTypes)
        if (e.value == static_cast<int>(type)) return e.name;
    return "?";
}

}  // namespace rivlo
