/*
 * Names the path index units; the pointer parameter only selects the overload.
 */
#include "engine/splines/spline_data.hpp"

namespace engine {

namespace {
constexpr EnumEntry kIndexUnits[] = {{0, "Normalized"}, {1, "Distance"}, {2, "Knot"}};
}

std::span<const EnumEntry> EnumEntries(PathIndexUnit*) {
    return kIndexUnits;
}

}  // namespace engine
