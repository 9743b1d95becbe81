#include "terrain/copy/vegetation_paste_kernels.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/gpu/sampler.hpp"
#include "terrain/core/falloff_kernels.hpp"
#include "terrain/core/noise_kernels.hpp"
#include "terrain/core/scatter_rules.hpp"

namespace rivlo {

using namespace engine;

namespace {

constexpr PropertyId kTransform = PropertyToId("_Transform");
constexpr PropertyId kNoiseUv = PropertyToId("_NoiseUV");
constexpr PropertyId kTreePos = PropertyToId("_TreePos");
constexpr PropertyId kTreeRand = PropertyToId("_TreeRand");
constexpr PropertyId kIndexes = PropertyToId("_Indexes");
constexpr PropertyId kHeightmap = PropertyToId("_Heightmap");
constexpr PropertyId kPlacementMask = PropertyToId("_PlacementMask");
constexpr PropertyId kRealSize = PropertyToId("_RealSize");
constexpr PropertyId kStampTransform = PropertyToId("_StampTransform");
constexpr PropertyId kWeight = PropertyToId("_Weight");

float Saturate(float v) { return std::clamp(v, 0.0f, 1.0f); }
bool Inside(Vector2 uv) { return uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f; }

Vector2 Apply(const Matrix4x4& m, Vector2 p) {
    return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][3], m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][3]};
}

// Stamp uv back to tile uv: the inverse of the 2-D part of the stamp matrix (its third axis is
// flattened, so the 4 × 4 matrix itself has no inverse).
Vector2 StampToTile(const Matrix4x4& m, Vector2 stamp) {
    const float a = m.m[0][0], b = m.m[0][1], c = m.m[1][0], d = m.m[1][1];
    const float det = a * d - b * c;
    if (!(std::fabs(det) > 1e-20f)) return {-1.0f, -1.0f};
    const float x = stamp.x - m.m[0][3], y = stamp.y - m.m[1][3];
    return {(d * x - b * y) / det, (a * y - c * x) / det};
}

// What both pastes read once a row: where the copy lies and how strongly it pastes.
struct PasteRules {
    Matrix4x4 transform;  // tile uv → stamp uv
    FalloffParams falloff;
    Vector4 noiseUv;
    ClearRule clear;
    const Texture* mask = nullptr;

    explicit PasteRules(const PassContext& c)
        : transform(c.Matrix(kTransform)),
          falloff(ReadFalloff(c)),
          noiseUv(c.Vector(kNoiseUv)),
          clear(ReadClearRule(c)),
          mask(c.Tex(kPlacementMask)) {}

    // How strongly the paste acts at a point of the copy (0 outside it); the occlusion mask's
    // channel `maskChannel` keeps it out.
    float Strength(Vector2 stamp, Vector2 tileUv, int maskChannel) const {
        if (!Inside(stamp)) return 0.0f;
        float f = EvaluateFalloff(falloff, FalloffPoint{stamp, tileUv, {0, 0}, NoiseWorldKm(noiseUv, tileUv)});
        if (f > 0.0f) f *= 1.0f - ClearAmount(clear, tileUv);
        if (mask && f > 0.0f) {
            const Vector4 m = SamplePoint(*mask, tileUv, WrapMode::Clamp);
            f *= 1.0f - Saturate((&m.x)[maskChannel]);
        }
        return Saturate(f);
    }
};

void Put(const PassRow& row, int target, int x, Vector4 v) {
    if (target >= row.targetCount) return;
    const std::size_t k = static_cast<std::size_t>(target);
    float* o = row.out[k] + static_cast<std::size_t>(x) * static_cast<std::size_t>(row.channels[k]);
    for (int ch = 0; ch < row.channels[k]; ++ch) o[ch] = (&v.x)[ch];
}

// A fixed value in [0, 1) for stored tree (x, y): the same tree thins the same way every time.
float TreeHash(int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

// The ground height (stored units) at a tile uv of a height-vertex map.
float GroundAt(const Texture* heightmap, Vector2 uv) {
    if (!heightmap) return 0.0f;
    const float w = static_cast<float>(heightmap->Width()), h = static_cast<float>(heightmap->Height());
    return SampleBilinearChannel(*heightmap, {(uv.x * (w - 1.0f) + 0.5f) / w, (uv.y * (h - 1.0f) + 0.5f) / h}, 0,
                                 WrapMode::Clamp);
}

// Yaw of a local-to-world matrix about +y, radians: where its forward axis points.
float YawOf(const Matrix4x4& m) { return std::atan2(m.m[0][2], m.m[2][2]); }

// One stored tree as a candidate of the tile, or nothing (weight 0).
void PasteTree(const PassContext& c, const PasteRules& rules, float yaw, int x, int y, Vector4& placement,
               Vector4& randoms) {
    placement = randoms = {};
    const Texture* pos = c.Tex(kTreePos);
    const Texture* rnd = c.Tex(kTreeRand);
    const std::vector<float>* indexes = c.FloatArray(kIndexes);
    if (!pos || !rnd || !indexes || indexes->empty() || x >= pos->Width() || y >= pos->Height() ||
        x >= rnd->Width() || y >= rnd->Height())
        return;
    const Vector4 p = pos->Load(x, y);
    if (!(p.w > 0.0f)) return;
    const Vector4 r = rnd->Load(x, y);
    const int n = static_cast<int>(indexes->size());
    const int k = ((static_cast<int>(r.x) % n) + n) % n;  // the tree job reads it the same way
    if ((*indexes)[static_cast<std::size_t>(k)] < 0.0f) return;
    const Vector2 stamp{p.x, p.z};
    const Vector2 tileUv = StampToTile(rules.transform, stamp);
    if (!(tileUv.x >= 0.0f && tileUv.x < 1.0f && tileUv.y >= 0.0f && tileUv.y < 1.0f)) return;
    if (!(rules.Strength(stamp, tileUv, 2) > TreeHash(x, y))) return;
    const float realHeight = std::max(c.Vector(kRealSize).y, 1e-6f);
    placement = {tileUv.x, GroundAt(c.Tex(kHeightmap), tileUv) + p.y / realHeight, tileUv.y, p.w};
    randoms = {r.x, r.y, r.z, r.w + yaw};
}

void TreePasteRow(const PassContext& c, const PassRow& row) {
    const PasteRules rules(c);
    const float yaw = YawOf(c.Matrix(kStampTransform));
    for (int x = 0; x < row.width; ++x) {
        Vector4 placement, randoms;
        PasteTree(c, rules, yaw, x, row.y, placement, randoms);
        Put(row, 0, x, placement);
        Put(row, 1, x, randoms);
    }
}

void DetailPasteRow(const PassContext& c, const PassRow& row) {
    const Texture* src = c.MainTex();
    const PasteRules rules(c);
    const float weight = c.Float(kWeight);
    for (int x = 0; x < row.width; ++x) {
        const Vector2 tileUv{row.U(x), row.V()};
        const Vector2 stamp = Apply(rules.transform, tileUv);
        const float strength = src ? rules.Strength(stamp, tileUv, 3) : 0.0f;
        const float density = strength > 0.0f ? SamplePoint(*src, stamp, WrapMode::Clamp).x : 0.0f;
        Put(row, 0, x, {Saturate(density * weight * strength), 0, 0, 1});
    }
}

}  // namespace

bool RegisterVegetationPasteKernels(ShaderLibrary& library) {
    bool ok = library.Register(kTreePasteShader, {{"TreePaste", TreePasteRow}});
    return library.Register(kDetailPasteShader, {{"DetailPaste", DetailPasteRow}}) && ok;
}

void EnsureVegetationPasteKernels(GpuDevice& gpu) {
    if (!gpu.FindShader(kTreePasteShader)) RegisterVegetationPasteKernels(gpu.Shaders());
}

}  // namespace rivlo
