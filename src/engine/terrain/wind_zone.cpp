/*
 * Gives reflection the names of the wind modes and of the zone's fields.
 */
#include "engine/terrain/wind_zone.hpp"

namespace engine {

namespace {
// The numbers are written by hand and must stay equal to the WindZoneMode values.
constexpr EnumEntry kModes[] = {{0, "Directional"}, {1, "Spherical"}};
}

std::span<const EnumEntry> EnumEntries(WindZoneMode*) { return kModes; }

void WindZone::Reflect(Reflector<WindZone>& r) {
    r.Field("mode", &WindZone::mode)
        .Field("radius", &WindZone::radius)
        .Field("windMain", &WindZone::windMain)
        .Field("windTurbulence", &WindZone::windTurbulence)
        .Field("windPulseMagnitude", &WindZone::windPulseMagnitude)
        .Field("windPulseFrequency", &WindZone::windPulseFrequency);
}

}  // namespace engine
