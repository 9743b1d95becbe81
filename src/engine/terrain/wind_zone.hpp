#pragma once
// A wind source for vegetation: directional (the whole world, along the object's forward axis)
// or spherical (a point wind of `radius` metres around the object). Nothing in the engine moves
// by it; vegetation shaders read what wind publishers make of it.
#include <span>

#include "engine/scene/component.hpp"
#include "engine/scene/field_type.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

enum class WindZoneMode { Directional = 0, Spherical = 1 };
std::span<const EnumEntry> EnumEntries(WindZoneMode*);

class WindZone : public Component {
public:
    static constexpr const char* kTypeName = "WindZone";
    static constexpr const char* kDescription = "A point wind of a radius and strength that the wind controller can name.";
    WindZoneMode mode = WindZoneMode::Spherical;
    float radius = 20;            // metres, spherical zones
    float windMain = 1;           // main strength
    float windTurbulence = 1;     // turbulence strength
    float windPulseMagnitude = 0.5f;
    float windPulseFrequency = 0.01f;  // pulses a second

    static void Reflect(Reflector<WindZone>& r);
};

}  // namespace engine
