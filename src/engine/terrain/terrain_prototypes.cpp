/*
 * Registers the fields of the tree and detail types with the reflector, supplies the names of
 * their enum values and compares detail prototypes. The code keeps no changing state and needs no
 * call order. A new detail field has to be added to both the equality test and the field list
 * here.
 */
#include "engine/terrain/terrain_prototypes.hpp"

namespace engine {

namespace {
// The numbers must match the enumerators in the header, since each entry pairs a stored value with
// its name.
constexpr EnumEntry kRenderModes[] = {{0, "GrassBillboard"}, {1, "VertexLit"}, {2, "Grass"}};
constexpr EnumEntry kScatterModes[] = {{0, "CoverageMode"}, {1, "InstanceCountMode"}};
}  // namespace

// The pointer is never read; its type alone picks the overload, so a null pointer of the enum type
// is enough. The table has static lifetime, so the returned span stays valid.
std::span<const EnumEntry> EnumEntries(DetailRenderMode*) { return kRenderModes; }
std::span<const EnumEntry> EnumEntries(DetailScatterMode*) { return kScatterModes; }

void TreePrototype::Reflect(Reflector<TreePrototype>& r) {
    r.Field("prefab", &TreePrototype::prefab)
        .Field("bendFactor", &TreePrototype::bendFactor)
        .Field("navMeshLod", &TreePrototype::navMeshLod);
}

void TreeInstance::Reflect(Reflector<TreeInstance>& r) {
    r.Field("position", &TreeInstance::position)
        .Field("widthScale", &TreeInstance::widthScale)
        .Field("heightScale", &TreeInstance::heightScale)
        .Field("rotation", &TreeInstance::rotation)
        .Field("color", &TreeInstance::color)
        .Field("lightmapColor", &TreeInstance::lightmapColor)
        .Field("prototypeIndex", &TreeInstance::prototypeIndex);
}

// Compares every field. Prototypes are matched by shared pointer, so two separate templates with
// equal contents count as different. Floats are compared exactly, without a tolerance, and a NaN
// in any of them makes a prototype unequal even to itself.
bool DetailPrototype::operator==(const DetailPrototype& o) const {
    // Compares the channels one by one, alpha included, so a change of transparency alone makes
    // two prototypes differ.
    auto sameColor = [](Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
    return prototype == o.prototype && prototypeTexture == o.prototypeTexture && alignToGround == o.alignToGround &&
           density == o.density && sameColor(dryColor, o.dryColor) && sameColor(healthyColor, o.healthyColor) &&
           holeEdgePadding == o.holeEdgePadding && minWidth == o.minWidth && maxWidth == o.maxWidth &&
           minHeight == o.minHeight && maxHeight == o.maxHeight && noiseSeed == o.noiseSeed &&
           noiseSpread == o.noiseSpread && positionJitter == o.positionJitter && renderMode == o.renderMode &&
           targetCoverage == o.targetCoverage && useInstancing == o.useInstancing &&
           useDensityScaling == o.useDensityScaling && usePrototypeMesh == o.usePrototypeMesh;
}

// Covers the same fields as the equality test, so a difference in any registered field also shows
// up there.
void DetailPrototype::Reflect(Reflector<DetailPrototype>& r) {
    r.Field("prototype", &DetailPrototype::prototype)
        .Field("prototypeTexture", &DetailPrototype::prototypeTexture)
        .Field("alignToGround", &DetailPrototype::alignToGround)
        .Field("density", &DetailPrototype::density)
        .Field("dryColor", &DetailPrototype::dryColor)
        .Field("healthyColor", &DetailPrototype::healthyColor)
        .Field("holeEdgePadding", &DetailPrototype::holeEdgePadding)
        .Field("minWidth", &DetailPrototype::minWidth)
        .Field("maxWidth", &DetailPrototype::maxWidth)
        .Field("minHeight", &DetailPrototype::minHeight)
        .Field("maxHeight", &DetailPrototype::maxHeight)
        .Field("noiseSeed", &DetailPrototype::noiseSeed)
        .Field("noiseSpread", &DetailPrototype::noiseSpread)
        .Field("positionJitter", &DetailPrototype::positionJitter)
        .Field("renderMode", &DetailPrototype::renderMode)
        .Field("targetCoverage", &DetailPrototype::targetCoverage)
        .Field("useInstancing", &DetailPrototype::useInstancing)
        .Field("useDensityScaling", &DetailPrototype::useDensityScaling)
        .Field("usePrototypeMesh", &DetailPrototype::usePrototypeMesh);
}

}  // namespace engine
