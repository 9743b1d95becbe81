/*
 * Names the enum values and fields of the road rules for reflection, and decides whether an object
 * is laid on a given piece. The decision combines a random draw, the piece's place along the road
 * and the length still left. It only peeks at the generator, so objects tested between two
 * advances share one draw.
 */
#include "terrain/roads/bend_rules.hpp"

#include "terrain/roads/road_random.hpp"

namespace rivlo {

namespace {
constexpr engine::EnumEntry kCapModes[] = {{0, "Always"}, {1, "BeginOnly"}, {2, "Along"}, {3, "EndOnly"}};
constexpr engine::EnumEntry kCullModes[] = {{0, "Cull"}, {1, "Clamp"}, {2, "Overflow"}};
constexpr engine::EnumEntry kBendModes[] = {{-1, "None"}, {0, "Bend"}, {1, "Place"}, {2, "PlaceRotate"}, {3, "PlaceRotateNoSlope"}};
}  // namespace

// The pointer argument only selects the overload by its type and is not read.
std::span<const engine::EnumEntry> EnumEntries(CapMode*) { return kCapModes; }
std::span<const engine::EnumEntry> EnumEntries(CullMode*) { return kCullModes; }
std::span<const engine::EnumEntry> EnumEntries(BendRules::Mode*) { return kBendModes; }

void SpawnRules::Reflect(engine::Reflector<SpawnRules>& r) {
    r.Field("chance", &SpawnRules::chance)
        .Field("capMode", &SpawnRules::capMode)
        .Field("requiredLeft", &SpawnRules::requiredLeft)
        .Field("cullingMode", &SpawnRules::cullingMode);
}

void PlaceRules::Reflect(engine::Reflector<PlaceRules>& r) {
    r.Field("positionVariance", &PlaceRules::positionVariance)
        .Field("rotationVariance", &PlaceRules::rotationVariance)
        .Field("scaleVariant", &PlaceRules::scaleVariant)
        .Field("scaleUniform", &PlaceRules::scaleUniform);
}

void BendRules::Reflect(engine::Reflector<BendRules>& r) {
    r.Field("mode", &BendRules::mode).Field("spawnRules", &BendRules::spawnRules).Field("placeRules", &BendRules::placeRules);
}

void LinearObjectRules::Reflect(engine::Reflector<LinearObjectRules>& r) {
    r.Field("linearDistance", &LinearObjectRules::linearDistance).Field("beginOffset", &LinearObjectRules::beginOffset);
}

// Exact equality finds the first piece, because Road::LaunchJobs starts its remaining length at
// the total. This test comes first, so a 6 m road with 10 m pieces gives BeginOnly, not EndOnly.
CapMode BendRules::GetDesiredCapMode(float remainingLength, float meshLength, float totalLength) {
    if (remainingLength == totalLength) return CapMode::BeginOnly;
    if (remainingLength < meshLength) return CapMode::EndOnly;
    return CapMode::Along;
}

bool BendRules::ShouldSpawn(const BendRules* rules, float curLength, float meshLength, float totalLength,
                            const RoadRandom& random) {
    if (!rules) return true;
    const SpawnRules& s = rules->spawnRules;
    if (s.chance < random.Peek()) return false;
    if (s.capMode != CapMode::Always) {
        if (s.capMode != GetDesiredCapMode(curLength, meshLength, totalLength)) return false;
        // The remaining length is compared as a fraction of the piece: 2 m left of a 10 m piece is
        // 0.2, below the default 0.25, so the object is refused.
        if (s.capMode == CapMode::EndOnly && s.requiredLeft > curLength / meshLength) return false;
    }
    return true;
}

}  // namespace rivlo
