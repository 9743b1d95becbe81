#pragma once
// Where a stamp acts: an overall weight with up to three noise layers, height, slope, angle,
// curvature and flow filters, per-layer texture filters and the falloff. The set hands them to
// the stamp's material as properties and keywords, once per stamp (PrepareMaterial) and once
// per tile (PrepareTransform); the stamp's kernel evaluates them.
//
// Slope and angle ranges are in degrees here and reach the material in radians; the height
// range is in metres here and reaches it as a fraction of the tile's RealHeight.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/curve.hpp"
#include "engine/core/vector.hpp"
#include "engine/scene/field_type.hpp"
#include "engine/scene/type_info.hpp"
#include "terrain/core/built_texture.hpp"
#include "terrain/core/falloff_filter.hpp"
#include "terrain/core/noise.hpp"

namespace engine {
class Material;
class TerrainTile;
class Transform;
struct TerrainLayer;
}  // namespace engine

namespace rivlo {

class OcclusionData;

struct FilterSet {
    static constexpr const char* kTypeName = "FilterSet";
    // Layers a texture-weight table can describe.
    static constexpr int kMaxTextureLayers = 32;
    // The data version this code writes; older data is upgraded when read.
    static constexpr std::int32_t kCurrentVersion = 2;

    // One band-pass rule on a per-texel value (height, slope, ...).
    struct Filter {
        static constexpr const char* kTypeName = "FilterSet.Filter";
        enum class FilterType { Simple = 0, Curve = 1 };

        bool enabled = false;
        FilterType filterType = FilterType::Simple;
        float weight = 1;
        engine::Vector2 range;
        engine::Vector2 smoothness;
        Noise noise;
        float mipBias = 0;
        engine::Curve curve = engine::Curve::Flat({{0, 0}, {0.25f, 1}, {0.75f, 1}, {1, 0}});

        Filter() = default;
        Filter(engine::Vector2 range_, engine::Vector2 smoothness_)
            : range(range_), smoothness(smoothness_) {}

        static void Reflect(engine::Reflector<Filter>& r);

        // 128 × 1 R8 texture of the curve, texel i = curve(i / 128); built on first use.
        engine::Texture2D* curveTexture();

    private:
        BuiltTexture _curveTexture;
    };

    // A rule on the weight a layer already has where the stamp paints.
    struct TextureFilter {
        static constexpr const char* kTypeName = "FilterSet.TextureFilter";
        std::shared_ptr<engine::TerrainLayer> layer;
        float weight = 1;
        float amplitude = 0;
        float balance = 0;
        static void Reflect(engine::Reflector<TextureFilter>& r);
    };

    using TextureWeights = std::array<engine::Vector4, kMaxTextureLayers>;

    FalloffFilter falloffFilter;
    float weight = 1;
    Noise weightNoise;
    Noise weight2Noise;
    Noise weight3Noise;
    NoiseOp weight2NoiseOp = NoiseOp::Add;
    NoiseOp weight3NoiseOp = NoiseOp::Add;
    std::int32_t version = 0;
    Filter heightFilter{{0, 500}, {20, 20}};  // metres
    Filter slopeFilter{{0, 18}, {4, 4}};      // degrees
    Filter angleFilter{{0, 90}, {12, 12}};    // degrees
    Filter curvatureFilter{{0.6f, 1}, {0.1f, 0.1f}};
    Filter flowFilter{{0.6f, 1}, {0.1f, 0.1f}};
    bool textureFilterEnabled = false;
    float otherTextureWeight = 1;
    std::vector<TextureFilter> textureFilters;

    // Filled by GetTextureWeights; read it before the next call.
    TextureWeights terrainLayerWeights{};

    static void Reflect(engine::Reflector<FilterSet>& r);
    // Brings data of an older version to the current one (the slope filter's scale changed).
    void OnAfterRead();

    // Per-stamp set-up of the material; `keywords` is the stamp's keyword list.
    void PrepareMaterial(const engine::Transform& transform, engine::Material& material,
                         std::vector<std::string>& keywords);
    // Per-tile set-up: matrices, sizes, noise origin, the height range and the falloff's tile
    // part. densityScale goes to _NoiseUV.z.
    void PrepareTransform(const engine::Transform& transform, engine::TerrainTile& terrain,
                          engine::Material& material, std::vector<std::string>& keywords,
                          float densityScale);
    // Per layer position of `layers` (at most 32): (1 − weight, amplitude, balance, 0) of the
    // last texture filter naming that layer, else (1 − otherTextureWeight, 1, 0, 0).
    const TextureWeights& GetTextureWeights(
        std::span<const std::shared_ptr<engine::TerrainLayer>> layers);
    // Distance rules of spawners (trees, objects, the spawner above the stamp), in metres;
    // ratio turns metres into distance-field texels. A maximum of 255 or more means "no
    // maximum" and is replaced by the minimum.
    static void PrepareSDFFilter(std::vector<std::string>& keywords, engine::Material& material,
                                 const engine::Transform& transform, const OcclusionData& od,
                                 float ratio, bool sdfClamp, float minTree, float maxTree,
                                 float minObj, float maxObj, float minParent, float maxParent);

    bool NeedCurvatureMap() const { return curvatureFilter.enabled; }
    bool NeedFlowMap() const { return flowFilter.enabled; }
    // Multiplies the frequency of every noise of the set (a tool operation).
    void ScaleAllNoises(float factor);
};

std::span<const engine::EnumEntry> EnumEntries(FilterSet::Filter::FilterType*);

}  // namespace rivlo
