#pragma once
// Per-texel rules the scatter kernels share beyond the filter set: the clear map (what clear
// stamps later in the list took away) and the distance rules to other spawners' fields.
//
// Clear maps (RG8, cell-centred): R = the largest coverage painted so far, G = (the highest
// clear layer painted + 1) / 255, both 0 where nothing cleared. A spawner whose clear layer is
// L is cleared with strength R where that highest layer is above L, so a clear stamp acts only
// on the spawners before it in the list. Where an earlier clear stamp covered more than a
// later overlapping one, the later one's texels clear by the larger coverage.
//
// Distance fields: a field covers its tile's nine-combined mask (a quarter-mask border all
// round), read through the jump flood's zoom, and holds distances in mask texels. Rule
// thresholds arrive in height-map texels (ratio × metres) and are turned into mask texels
// with the field's own size.
#include "engine/core/vector.hpp"
#include "engine/gpu/shader.hpp"
#include "engine/gpu/texture.hpp"

namespace rivlo {

struct ClearRule {
    const engine::Texture* map = nullptr;  // none: nothing cleared
    int layer = -1;                        // the spawner's clear layer (_ClearLayer)
};
ClearRule ReadClearRule(const engine::PassContext& c);
// 0 .. 1: how much of the spawner is cleared at tile uv.
float ClearAmount(const ClearRule& r, engine::Vector2 tileUv);
// The clear map texel after painting `coverage` at `layer` over `old` (R, G as stored).
engine::Vector2 PaintClear(engine::Vector2 old, float coverage, int layer);

struct DistanceRule {
    const engine::Texture* field = nullptr;  // none: infinitely far
    float minimum = 0.0f;                    // in mask texels
    float maximum = 0.0f;                    // in mask texels; ≤ minimum: no maximum
    bool active = false;
};
struct DistanceRules {
    bool enabled = false;  // "_SDFFILTERING"
    bool clamp = false;    // _SDFClamp: outside the field reads its edge, else infinitely far
    DistanceRule rules[3];  // trees, objects, parent
};
// `heightmapWidth` turns the thresholds from height-map texels into mask texels.
DistanceRules ReadDistanceRules(const engine::PassContext& c, int heightmapWidth);
// Distance from tile uv to the nearest seed of a field, in mask texels.
float FieldDistance(const engine::Texture& field, engine::Vector2 tileUv, bool clamp);
// 1 where every active rule passes, else 0.
float DistanceWeight(const DistanceRules& r, engine::Vector2 tileUv);

}  // namespace rivlo
