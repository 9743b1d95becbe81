/*
 * Pairs each physics enum's values with their names in constant tables, which the EnumEntries
 * overloads hand out as spans. The pointer parameter is unnamed and only selects the overload by
 * enum type, so its value is never read.
 */
#include "engine/physics/physics_types.hpp"

#include <array>

namespace engine {

namespace {
// The size is set by hand: an extra row fails to compile, but a missing one leaves a default entry
// at the end.
constexpr std::array<EnumEntry, 4> kForceModes{{
    {static_cast<int>(ForceMode::Force), "Force"},
    {static_cast<int>(ForceMode::Acceleration), "Acceleration"},
    {static_cast<int>(ForceMode::Impulse), "Impulse"},
    {static_cast<int>(ForceMode::VelocityChange), "VelocityChange"},
}};

// Combined masks have rows too: FreezePosition is 2|4|8 = 14. Other mixes, such as
// FreezePositionX|FreezeRotationY = 34, match no row.
constexpr std::array<EnumEntry, 10> kConstraints{{
    {static_cast<int>(RigidbodyConstraints::None), "None"},
    {static_cast<int>(RigidbodyConstraints::FreezePositionX), "FreezePositionX"},
    {static_cast<int>(RigidbodyConstraints::FreezePositionY), "FreezePositionY"},
    {static_cast<int>(RigidbodyConstraints::FreezePositionZ), "FreezePositionZ"},
    {static_cast<int>(RigidbodyConstraints::FreezeRotationX), "FreezeRotationX"},
    {static_cast<int>(RigidbodyConstraints::FreezeRotationY), "FreezeRotationY"},
    {static_cast<int>(RigidbodyConstraints::FreezeRotationZ), "FreezeRotationZ"},
    {static_cast<int>(RigidbodyConstraints::FreezePosition), "FreezePosition"},
    {static_cast<int>(RigidbodyConstraints::FreezeRotation), "FreezeRotation"},
    {static_cast<int>(RigidbodyConstraints::FreezeAll), "FreezeAll"},
}};
constexpr std::array<EnumEntry, 3> kInterpolations{{
    {static_cast<int>(RigidbodyInterpolation::None), "None"},
    {static_cast<int>(RigidbodyInterpolation::Interpolate), "Interpolate"},
    {static_cast<int>(RigidbodyInterpolation::Extrapolate), "Extrapolate"},
}};
}  // namespace

// The span views static storage, so it stays valid after the call.
std::span<const EnumEntry> EnumEntries(RigidbodyInterpolation*) {
    return kInterpolations;
}
std::span<const EnumEntry> EnumEntries(ForceMode*) {
    return kForceModes;
}
std::span<const EnumEntry> EnumEntries(RigidbodyConstraints*) {
    return kConstraints;
}

}  // namespace engine
