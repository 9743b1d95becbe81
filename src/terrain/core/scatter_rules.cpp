/*
 * Encodes and decodes clear-map texels and gathers the distance thresholds for the scatter
 * kernels. PaintClear stores a layer as a byte-sized tag that ClearAmount turns back into a layer
 * number, so the two must change together.
 */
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
constexpr PropertyId kFields[3] = {PropertyToId("_PlacementSDF"), PropertyToId("_PlacementSDF2"),
                                   PropertyToId("_PlacementSDF3")};
constexpr PropertyId kMaskSize = PropertyToId("_MaskSize");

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
    // Point sampling above keeps the tag whole; blending neighbours would yield a layer that was
    // never painted. An unpainted 0 decodes to -1.
    const int highest = static_cast<int>(std::lround(v.y * 255.0f)) - 1;
    return highest > r.layer ? Saturate(v.x) : 0.0f;
}

Vector2 PaintClear(Vector2 old, float coverage, int layer) {
    if (!(coverage > 0.0f)) return old;
    // Layer 3 is stored as 4/255 and read back as 4 - 1 = 3, so it clears layers up to 2. Layers
    // above 254 share the tag 255.
    const float tag = static_cast<float>(std::clamp(layer + 1, 1, 255)) / 255.0f;
    return {std::max(old.x, Saturate(coverage)), std::max(old.y, tag)};
}

SpawnerDistanceRules ReadDistanceRules(const PassContext& c, int heightmapWidth) {
    float mask = c.Float(kMaskSize);
    if (!(mask > 0.0f)) {
        mask = 512.0f;
        // A field of side F was made from a mask of side round(F · downscale · zoom / (1 + 2 border)).
        for (PropertyId id : kFields)
            if (const Texture* field = c.Tex(id)) {
                // A field 307 wide gives 307 · 2 · 1.25 / 1.5 = 511.67, rounded to 512.
                mask = std::round(static_cast<float>(field->Width()) * kDownscale * kZoom / (1.0f + 2.0f * kBorder));
                break;
            }
    }
    return ReadSpawnerDistanceRules(c, mask, heightmapWidth > 1 ? mask / static_cast<float>(heightmapWidth) : 1.0f);
}

}  // namespace rivlo
