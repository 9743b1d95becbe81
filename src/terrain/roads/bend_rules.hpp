#pragma once
// How the objects inside a road piece template follow the spline: bent, placed as a whole, or
// left alone (BendRules), and objects repeated at even distances along a road
// (LinearObjectRules).
#include <span>

#include "engine/core/vector.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/field_type.hpp"
#include "engine/scene/type_info.hpp"

namespace rivlo {

class RoadRandom;

// Where along a road an object may appear.
enum class CapMode { Always = 0, BeginOnly = 1, Along = 2, EndOnly = 3 };
// What happens where an object runs past its piece or the spline's end.
enum class CullMode { Cull = 0, Clamp = 1, Overflow = 2 };
std::span<const engine::EnumEntry> EnumEntries(CapMode*);
std::span<const engine::EnumEntry> EnumEntries(CullMode*);

struct SpawnRules {
    static constexpr const char* kTypeName = "SpawnRules";
    float chance = 1;          // 0 ... 1
    CapMode capMode = CapMode::Always;
    float requiredLeft = 0.25f;  // fraction of a piece that must remain, 0 ... 1.5
    CullMode cullingMode = CullMode::Cull;
    static void Reflect(engine::Reflector<SpawnRules>& r);
};

struct PlaceRules {
    static constexpr const char* kTypeName = "PlaceRules";
    engine::Vector3 positionVariance;  // metres, +- per axis
    engine::Vector3 rotationVariance;  // degrees, +- about each local axis
    engine::Vector3 scaleVariant;      // +- scale offset per axis
    bool scaleUniform = false;         // the x range gives one offset for all axes
    static void Reflect(engine::Reflector<PlaceRules>& r);
};

class BendRules : public engine::Component {
public:
    static constexpr const char* kTypeName = "BendRules";
    static constexpr const char* kDescription = "Says whether an object of a road piece is bent onto the road, placed along it or left alone.";
    enum class Mode { None = -1, Bend = 0, Place = 1, PlaceRotate = 2, PlaceRotateNoSlope = 3 };

    Mode mode = Mode::Bend;
    SpawnRules spawnRules;
    PlaceRules placeRules;

    // Whether an object with these rules is laid on a piece that starts `curLength` before the
    // spline's end; reads the generator's current draw without advancing it.
    static bool ShouldSpawn(const BendRules* rules, float curLength, float meshLength, float totalLength,
                            const RoadRandom& random);
    static CapMode GetDesiredCapMode(float remainingLength, float meshLength, float totalLength);

    static void Reflect(engine::Reflector<BendRules>& r);
};
std::span<const engine::EnumEntry> EnumEntries(BendRules::Mode*);

class LinearObjectRules : public engine::Component {
public:
    static constexpr const char* kTypeName = "LinearObjectRules";
    static constexpr const char* kDescription = "Repeats its object at even distances along the whole road.";

    float linearDistance = 2;  // metres between objects; above kMinDistance
    float beginOffset = 1;     // metres from the spline start to the first object

    // A step this short (or negative) would never advance the walk along the spline, so a rule
    // with one is refused with an error.
    static constexpr float kMinDistance = 0.001f;

    static void Reflect(engine::Reflector<LinearObjectRules>& r);
};

}  // namespace rivlo
