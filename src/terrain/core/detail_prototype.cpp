/*
 * Converts between the engine's detail prototype and the record stored with a stamp, and finds
 * such a record in a tile's prototype list. The constructor copies an engine prototype unchanged,
 * while GetPrototype goes the other way and drops whatever the current mode does not use. Equals
 * and IsEqualToDetail share SameSettings, so a new field has to be added there, in the
 * constructor, in Reflect and in GetPrototype to survive a round trip and count in comparisons.
 */
#include "terrain/core/detail_prototype.hpp"

#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"

namespace rivlo {

namespace {

// Compares the squared distance over all four channels, alpha included, which saves a square root.
// One channel off by 0.000005 gives 2.5e-11 and counts as equal; off by 0.00002 gives 4e-10 and
// does not.
bool SameColor(engine::Color a, engine::Color b) {
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < 9.9999994e-11f;
}

// Every compared field but the mesh, the texture and useInstancing.
template <class A, class B>
bool SameSettings(const A& a, const B& b) {
    // Apart from the two colours, the floats are compared exactly: densities of 0.5 and 0.50001
    // make two different prototypes.
    return a.alignToGround == b.alignToGround && a.targetCoverage == b.targetCoverage &&
           a.useDensityScaling == b.useDensityScaling && a.positionJitter == b.positionJitter &&
           a.density == b.density && SameColor(a.dryColor, b.dryColor) && SameColor(a.healthyColor, b.healthyColor) &&
           a.holeEdgePadding == b.holeEdgePadding && a.maxHeight == b.maxHeight && a.minHeight == b.minHeight &&
           a.maxWidth == b.maxWidth && a.minWidth == b.minWidth && a.noiseSeed == b.noiseSeed &&
           a.noiseSpread == b.noiseSpread && a.renderMode == b.renderMode &&
           a.usePrototypeMesh == b.usePrototypeMesh;
}

}  // namespace

// Copies both the mesh template and the texture whichever mode is on; nothing is dropped until
// GetPrototype.
DetailPrototypeSerializable::DetailPrototypeSerializable(const engine::DetailPrototype& p)
    : prototype(p.prototype),
      alignToGround(p.alignToGround),
      density(p.density),
      dryColor(p.dryColor),
      healthyColor(p.healthyColor),
      holeEdgePadding(p.holeEdgePadding),
      minWidth(p.minWidth),
      maxWidth(p.maxWidth),
      minHeight(p.minHeight),
      maxHeight(p.maxHeight),
      noiseSeed(p.noiseSeed),
      noiseSpread(p.noiseSpread),
      positionJitter(p.positionJitter),
      prototypeTexture(p.prototypeTexture),
      renderMode(p.renderMode),
      targetCoverage(p.targetCoverage),
      useInstancing(p.useInstancing),
      useDensityScaling(p.useDensityScaling),
      usePrototypeMesh(p.usePrototypeMesh) {}

void DetailPrototypeSerializable::Reflect(engine::Reflector<DetailPrototypeSerializable>& r) {
    using D = DetailPrototypeSerializable;
    // The reflector gets these strings, not the member names, so a member can be renamed while its
    // key stays the same.
    r.Field("prototype", &D::prototype)
        .Field("alignToGround", &D::alignToGround)
        .Field("density", &D::density)
        .Field("dryColor", &D::dryColor)
        .Field("healthyColor", &D::healthyColor)
        .Field("holeEdgePadding", &D::holeEdgePadding)
        .Field("minWidth", &D::minWidth)
        .Field("maxWidth", &D::maxWidth)
        .Field("minHeight", &D::minHeight)
        .Field("maxHeight", &D::maxHeight)
        .Field("noiseSeed", &D::noiseSeed)
        .Field("noiseSpread", &D::noiseSpread)
        .Field("positionJitter", &D::positionJitter)
        .Field("prototypeTexture", &D::prototypeTexture)
        .Field("renderMode", &D::renderMode)
        .Field("targetCoverage", &D::targetCoverage)
        .Field("useInstancing", &D::useInstancing)
        .Field("useDensityScaling", &D::useDensityScaling)
        .Field("usePrototypeMesh", &D::usePrototypeMesh);
}

bool DetailPrototypeSerializable::IsValid() const {
    // Only the source of the current mode counts: a record in mesh mode with a texture but no mesh
    // is invalid. The texture is checked for a non-empty name, not for whether it can be loaded.
    return usePrototypeMesh ? prototype != nullptr : !prototypeTexture.empty();
}

engine::DetailPrototype DetailPrototypeSerializable::GetPrototype() const {
    engine::DetailPrototype p;
    p.prototype = prototype;
    p.alignToGround = alignToGround;
    p.density = density;
    p.dryColor = dryColor;
    p.healthyColor = healthyColor;
    p.holeEdgePadding = holeEdgePadding;
    p.minWidth = minWidth;
    p.maxWidth = maxWidth;
    p.minHeight = minHeight;
    p.maxHeight = maxHeight;
    p.noiseSeed = noiseSeed;
    p.noiseSpread = noiseSpread;
    p.positionJitter = positionJitter;
    p.prototypeTexture = prototypeTexture;
    p.renderMode = renderMode;
    p.targetCoverage = targetCoverage;
    p.useInstancing = useInstancing;
    p.useDensityScaling = useDensityScaling;
    p.usePrototypeMesh = usePrototypeMesh;
    // Runs after the plain copy, so it only has to undo fields. Mesh mode keeps useInstancing as
    // stored; texture mode forces it off.
    if (usePrototypeMesh) {
        p.prototypeTexture.clear();
    } else {
        p.prototype.reset();
        p.useInstancing = false;
    }
    return p;
}

bool DetailPrototypeSerializable::Equals(const DetailPrototypeSerializable& o) const {
    if (this == &o) return true;
    return prototype == o.prototype && prototypeTexture == o.prototypeTexture && useInstancing == o.useInstancing &&
           SameSettings(*this, o);
}

bool DetailPrototypeSerializable::IsEqualToDetail(const engine::DetailPrototype& detail) const {
    // An installed entry may have had instancing turned off by GetPrototype while the record still
    // says true, so comparing that field would miss a texture prototype.
    return detail.prototype == prototype && detail.prototypeTexture == prototypeTexture && SameSettings(*this, detail);
}

int FindDetailIndex(const engine::TerrainTile& terrain, const DetailPrototypeSerializable& prototype) {
    if (!terrain.terrainData) return -1;
    const auto& list = terrain.terrainData->detailPrototypes;
    // Counts down, so with equal entries at 1 and 4 the result is 4. An empty list starts at −1,
    // skips the loop and returns −1.
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
        if (prototype.IsEqualToDetail(list[static_cast<std::size_t>(i)])) return i;
    return -1;
}

}  // namespace rivlo
