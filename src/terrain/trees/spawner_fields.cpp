/*
 * Decides whether a scatter point is allowed by its distance to things already placed.
 * ReadSpawnerDistanceRules collects the material's thresholds and fields once, converting to mask
 * texels; Weight then tests a point against them through FieldDistance, which maps the tile uv
 * with FieldUv.
 */
#include "terrain/trees/spawner_fields.hpp"

#include <cmath>

#include "engine/gpu/sampler.hpp"
#include "engine/gpu/texture.hpp"

namespace rivlo {

using engine::PropertyId;
using engine::PropertyToId;
using engine::Vector2;

namespace {

constexpr PropertyId kSdfClamp = PropertyToId("_SDFClamp");
constexpr std::array<PropertyId, 3> kDistances = {PropertyToId("_DistancesFromTrees"), PropertyToId("_DistancesFromObject"),
                                                  PropertyToId("_DistancesFromParent")};
constexpr std::array<PropertyId, 3> kFields = {PropertyToId("_PlacementSDF"), PropertyToId("_PlacementSDF2"),
                                               PropertyToId("_PlacementSDF3")};

}  // namespace

Vector2 FieldUv(Vector2 tileUv, float maskSize) {
    const float b = std::floor(maskSize * 0.25f);
    const float span = maskSize + 2.0f * b;
    // For a mask of 512, b is 128 and the span 768: tile uv 0 gives cu = 128 / 768 ≈ 0.167 and
    // field uv ≈ 0.083, tile uv 1 gives ≈ 0.917. The field therefore reaches 0.1 of a tile past
    // each edge.
    const float cu = (tileUv.x * maskSize + b) / span, cv = (tileUv.y * maskSize + b) / span;
    return {0.5f + (cu - 0.5f) * kFieldZoom, 0.5f + (cv - 0.5f) * kFieldZoom};
}

float FieldDistance(const engine::Texture* field, float maskSize, Vector2 tileUv, bool clamp) {
    if (!field) return kFarAway;
    const Vector2 f = FieldUv(tileUv, maskSize);
    if (!clamp && (f.x < 0.0f || f.x > 1.0f || f.y < 0.0f || f.y > 1.0f)) return kFarAway;
    return engine::SampleBilinearChannel(*field, f, 0, engine::WrapMode::Clamp);
}

float SpawnerDistanceRules::Weight(Vector2 tileUv) const {
    if (!enabled) return 1.0f;
    for (const Rule& r : rules) {
        if (!r.active) continue;
        const float d = FieldDistance(r.field, maskSize, tileUv, clamp);
        // A far-away result passes any ordinary minimum but fails a rule that has a maximum.
        if (d < r.minimum) return 0.0f;
        // A maximum not above the minimum means no upper limit.
        if (r.maximum > r.minimum && d > r.maximum) return 0.0f;
    }
    return 1.0f;
}

SpawnerDistanceRules ReadSpawnerDistanceRules(const engine::PassContext& c, float maskSize, float texelsToMask) {
    SpawnerDistanceRules s;
    s.enabled = c.IsKeywordEnabled("_SDFFILTERING");
    // Leaves the defaults in place, and Weight returns 1 for them without looking at a field.
    if (!s.enabled) return s;
    s.clamp = c.Float(kSdfClamp) >= 0.5f;
    s.maskSize = maskSize;
    for (std::size_t i = 0; i < 3; ++i) {
        const engine::Vector4 d = c.Vector(kDistances[i]);
        SpawnerDistanceRules::Rule& r = s.rules[i];
        // A rule with both thresholds at 0 or below is skipped by Weight, whatever its field
        // holds.
        r.active = d.x > 0.0f || d.y > 0.0f;
        r.field = c.Tex(kFields[i]);
        // With texelsToMask 0.5, a threshold of 10 height-map texels becomes 5 mask texels.
        r.minimum = d.x * texelsToMask;
        r.maximum = d.y * texelsToMask;
    }
    return s;
}

}  // namespace rivlo
