#pragma once
// What a composition writes back: everything (All), or not the heights (Splats), or neither
// heights nor alpha maps (Tree). It is also handed to the spawn processor.
#include <cstdint>
#include <span>

#include "engine/scene/field_type.hpp"

namespace rivlo {

enum class InvalidateType : std::int32_t { All = 0, Splats = 1, Tree = 2 };
std::span<const engine::EnumEntry> EnumEntries(InvalidateType*);
const char* InvalidateTypeName(InvalidateType type);

}  // namespace rivlo
