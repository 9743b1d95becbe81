#pragma once
// How scatter kernels read the spawners' distance fields (docs/gpu-conventions.md, "Distance
// fields" and "Spawner distance rules").
//
// A tile's field is built from its mask of size w combined with its neighbours' (border
// b = ⌊w / 4⌋) and resolved with zoom 1.25, so tile uv u sits at field uv
// 0.5 + ((u·w + b) / (w + 2b) − 0.5) · 1.25. Field values are distances in mask texels. Kernels
// receive their thresholds as height-map texels (ratio × metres) and turn them into mask texels
// with `_MaskSize` / `_TerrainPixelCount`; the mask size can differ from the height map's.
#include <array>

#include "engine/core/vector.hpp"
#include "engine/gpu/shader.hpp"

namespace rivlo {

inline constexpr float kFieldZoom = 1.25f;
inline constexpr float kFarAway = 1e9f;

// Field uv of a tile uv, for a field built from masks of size `maskSize`.
engine::Vector2 FieldUv(engine::Vector2 tileUv, float maskSize);
// Distance (mask texels) at a tile uv, bilinear; a missing field, or a point outside it unless
// clamped, is far away.
float FieldDistance(const engine::Texture* field, float maskSize, engine::Vector2 tileUv, bool clamp);

// The three distance rules of "_SDFFILTERING": others' trees, others' objects, the parent.
struct SpawnerDistanceRules {
    struct Rule {
        bool active = false;
        const engine::Texture* field = nullptr;
        float minimum = 0, maximum = 0;  // mask texels
    };
    bool enabled = false;
    bool clamp = false;
    float maskSize = 512;
    std::array<Rule, 3> rules;

    // 1 when the point passes every active rule, else 0.
    float Weight(engine::Vector2 tileUv) const;
};

// Reads the rules from a pass's material; `texelsToMask` turns its thresholds into mask texels.
SpawnerDistanceRules ReadSpawnerDistanceRules(const engine::PassContext& c, float maskSize, float texelsToMask);

}  // namespace rivlo
