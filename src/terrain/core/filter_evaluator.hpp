#pragma once
// The per-texel value of a stamp's filter set, shared by every kernel that decides where a
// stamp acts (the splat and hole kernels here; scatter, clear and occlusion kernels later). A
// pass reads the filter set from its material once (ReadFilterSet) and then evaluates it for
// each texel (EvaluateFilterSet), so each kernel only says what it does with the strength.
//
// Strength a = _Weight × weight noises × Π filters × texture filter × falloff × occlusion, where
// each enabled filter contributes lerp(1, band(v + noise), filter weight) with
//   band(v) = smoothstep(r0 − s0, r0, v) · (1 − smoothstep(r1, r1 + s1, v))   (Simple)
//   band(v) = the filter's curve texture at (v − r0) / (r1 − r0)               (Curve)
// and v the height (0 .. 0.5 of RealHeight), the slope (radians), the aspect (radians from +z
// towards +x, 0 .. 2π), the curvature or the flow value. A missing curvature or flow map skips
// that filter. Weight noises: each noise value n maps to saturate(0.5 + 0.5 · n); the first is
// the start (1 without it), the second and third combine by _Weight2NoiseOp / _Weight3NoiseOp,
// each result clamped to 0 .. 1. The texture filter multiplies by Σ over the texel's layers of
// weight · (1 − entry.x) of _TextureLayerWeights; a missing array means no texture filter.
// Occlusion is 1 − G of _PlacementMask when it is bound.
//
// Texels are cell-centred (alpha, index, weight and hole maps): the heights and normals are
// read between the height vertices around the cell centre.
#include <array>
#include <vector>

#include "engine/core/matrix4x4.hpp"
#include "engine/core/vector.hpp"
#include "engine/gpu/shader.hpp"
#include "terrain/core/falloff_kernels.hpp"
#include "terrain/core/noise_kernels.hpp"

namespace rivlo {

enum class FilterInput { Height = 0, Slope, Angle, Curvature, Flow };
inline constexpr int kFilterInputs = 5;

struct FilterBandParams {
    bool enabled = false;
    bool curve = false;
    float weight = 1.0f;
    engine::Vector2 range;
    engine::Vector2 smoothness;
    NoiseParams noise;
    const engine::Texture* curveTexture = nullptr;
};

struct FilterSetParams {
    float weight = 1.0f;
    std::array<NoiseParams, 3> weightNoise;
    std::array<int, 2> weightOps{};  // NoiseOp of the second and third noise
    std::array<FilterBandParams, kFilterInputs> filters;
    float curvatureMipBias = 0.0f;
    const std::vector<engine::Vector4>* textureLayerWeights = nullptr;  // with "_TEXTUREFILTER"
    FalloffParams falloff;

    engine::Matrix4x4 transform;  // tile uv to stamp uv
    engine::Vector4 noiseUv;
    engine::Vector4 terrainSize;
    // Tile maps; null when absent.
    const engine::Texture* heightmap = nullptr;
    const engine::Texture* normalmap = nullptr;
    const engine::Texture* curvemap = nullptr;
    const engine::Texture* flowmap = nullptr;
    const engine::Texture* placementMask = nullptr;
    const engine::Texture* indexMap = nullptr;
    const engine::Texture* weightMap = nullptr;
    float curvatureLod = 0.0f;  // the level the curvature map is read at
};

// The filter set, falloff and tile maps a pass's material holds. `targetWidth` is the width of
// the pass's target (for the curvature map's mip level).
FilterSetParams ReadFilterSet(const engine::PassContext& c, int targetWidth);

// band(v) of one filter (its noise already added to v).
float FilterBand(const FilterBandParams& f, float v);

// The filter inputs at a cell-centred tile uv; inputs whose map is missing are 0.
struct FilterInputs {
    std::array<float, kFilterInputs> value{};
};
FilterInputs ReadFilterInputs(const FilterSetParams& p, engine::Vector2 tileUv);

// Strength of the stamp at tile uv, 0 .. 1 (the texture lock not included).
float EvaluateFilterSet(const FilterSetParams& p, engine::Vector2 tileUv);
// The strength from inputs read already (the per-texel math that both forms share).
float FilterStrength(const FilterSetParams& p, engine::Vector2 tileUv, const FilterInputs& in);
// Strengths of row y of a width × height cell-centred target, the heights and normals read a
// row at a time (scratch rows 0 .. 3 and 9 .. 11 of the thread). The same values as EvaluateFilterSet up
// to the last bit of the stepped uv.
void EvaluateFilterSetRow(const FilterSetParams& p, int y, int width, int height, float* strength);

// Slope (radians) and aspect (0 .. 2π from +z towards +x) of `count` encoded normals
// (e = n · 0.5 + 0.5), the values the per-texel filter inputs take, several texels at a time;
// `horizontal` receives |n.xz|; slope or aspect may be null.
void NormalSlopeAspectRow(const float* ex, const float* ey, const float* ez, int count, float* horizontal,
                          float* slope, float* aspect);

// atan2 from basic arithmetic only (within 1e-5 rad), so filters agree on every machine.
float FilterAtan2(float y, float x);

// The weight-noise combination by NoiseOp (Add, Subtract, Multiply, Overlay, Min, Max), clamped.
float CombineNoise(int op, float a, float b);

}  // namespace rivlo
