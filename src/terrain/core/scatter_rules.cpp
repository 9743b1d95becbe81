#include "terrain/core/scatter_rules.hpp"

#include <algorithm>
#include <cmath>

#include "engine/gpu/sampler.hpp"
#include "terrain/core/jump_flood_sdf.hpp"

namespace rivlo {

using namespace engine;

namespace {

constexpr PropertyId kClearMask = PropertyToId("_ClearMask");
constexpr PropertyId kClearLayer = PropertyToId("_ClearLayer");
constexpr PropertyId kSdfClamp = PropertyToId("_SDFClamp");
constexpr PropertyId kFields[3] = {PropertyToId("_PlacementSDF"), PropertyToId("_PlacementSDF2"),
                                   PropertyToId("_PlacementSDF3")};
constexpr PropertyId kDistances[3] = {PropertyToId("_DistancesFromTrees"), PropertyToId("_DistancesFromObject"),
                                      PropertyToId("_DistancesFromParent")};

// The occlusion fields' layout: border a quarter of the mask, zoom 1.25, half resolution.
constexpr float kBorder = 0.25f;
constexpr float kZoom = 1.25f;
constexpr float kDownscale = 2.0f;

float Saturate(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

ClearRule ReadClearRule(const PassContext& c) {
    ClearRule r;
    r.map = c.Tex(kClearMask);
    r.layer = static_cast<int>(std::lround(c.Float(kClearLayer)));
    return r;
}

float ClearAmount(const ClearRule& r, Vector2 tileUv) {
    if (!r.map) return 0.0f;
    const Vector4 v = SamplePoint(*r.map, tileUv, WrapMode::Clamp);
    const int highest = static_cast<int>(std::lround(v.y * 255.0f)) - 1;
    return highest > r.layer ? Saturate(v.x) : 0.0f;
}

Vector2 PaintClear(Vector2 old, float coverage, int layer) {
    if (!(coverage > 0.0f)) return old;
    const float tag = static_cast<float>(std::clamp(layer + 1, 1, 255)) / 255.0f;
    return {std::max(old.x, Saturate(coverage)), std::max(old.y, tag)};
}

DistanceRules ReadDistanceRules(const PassContext& c, int heightmapWidth) {
    DistanceRules r;
    r.enabled = c.IsKeywordEnabled("_SDFFILTERING");
    if (!r.enabled) return r;
    r.clamp = c.Float(kSdfClamp) > 0.5f;
    for (int i = 0; i < 3; ++i) {
        const Vector4 d = c.Vector(kDistances[i]);
        DistanceRule& rule = r.rules[i];
        rule.active = d.x > 0.0f || d.y > 0.0f;
        if (!rule.active) continue;
        rule.field = c.Tex(kFields[i]);
        // Mask side from the field side: floor(floor(1.5 mask / zoom) / 2).
        float toMask = 1.0f;
        if (rule.field && heightmapWidth > 1) {
            const float mask = std::round(static_cast<float>(rule.field->Width()) * kDownscale * kZoom / (1.0f + 2.0f * kBorder));
            toMask = mask / static_cast<float>(heightmapWidth);
        }
        rule.minimum = d.x * toMask;
        rule.maximum = d.y * toMask;
    }
    return r;
}

float FieldDistance(const Texture& field, Vector2 tileUv, bool clamp) {
    // Tile uv → nine-combined uv → field uv through the zoom about the centre.
    const auto toField = [](float u) { return 0.5f + ((u + kBorder) / (1.0f + 2.0f * kBorder) - 0.5f) * kZoom; };
    const Vector2 f{toField(tileUv.x), toField(tileUv.y)};
    if (!clamp && (f.x < 0.0f || f.x > 1.0f || f.y < 0.0f || f.y > 1.0f)) return kNoSeedDistance;
    return SampleBilinearChannel(field, f, 0, WrapMode::Clamp);
}

float DistanceWeight(const DistanceRules& r, Vector2 tileUv) {
    if (!r.enabled) return 1.0f;
    for (const DistanceRule& rule : r.rules) {
        if (!rule.active) continue;
        const float d = rule.field ? FieldDistance(*rule.field, tileUv, r.clamp) : kNoSeedDistance;
        if (d < rule.minimum) return 0.0f;
        if (rule.maximum > rule.minimum && d > rule.maximum) return 0.0f;
    }
    return 1.0f;
}

}  // namespace rivlo
