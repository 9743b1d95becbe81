#pragma once
// The shape of an ambient area.
#include <span>

#include "engine/scene/field_type.hpp"

namespace rivlo {

enum class AmbianceFalloff {
    Global = 0,      // everywhere at the area's volume
    Box = 1,         // the area's local cube of half-size 0.5, rounded
    Range = 2,       // the area's local sphere of radius 0.5
    Spline = 3,      // near a spline: (full-level distance, silent distance)
    SplineArea = 4,  // inside a closed flat outline, with a height band
};

std::span<const engine::EnumEntry> EnumEntries(AmbianceFalloff*);

}  // namespace rivlo
