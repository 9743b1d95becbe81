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
// Distance fields: terrain/trees/spawner_fields.hpp.
#include "engine/core/vector.hpp"
#include "engine/gpu/shader.hpp"
#include "engine/gpu/texture.hpp"
#include "terrain/trees/spawner_fields.hpp"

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

// The distance rules of a scatter pass, read as the tree kernels read theirs (one reading of
// the fields for every spawner kind). The mask side is the pass's `_MaskSize`, or else the one
// its first bound field was made from; `heightmapWidth` turns the thresholds from height-map
// texels into mask texels.
SpawnerDistanceRules ReadDistanceRules(const engine::PassContext& c, int heightmapWidth);

}  // namespace rivlo
