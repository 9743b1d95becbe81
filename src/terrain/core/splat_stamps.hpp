#pragma once
// The texture stamp, which paints one terrain layer where its filter set lets it, and the
// hole stamp, which cuts the tile's hole map there. Both evaluate their filter set per texel
// through the shared filter evaluator.
#include <array>
#include <memory>

#include "engine/gpu/material.hpp"
#include "terrain/core/filter_set.hpp"
#include "terrain/core/stamp.hpp"

namespace engine {
class Texture;
}

namespace rivlo {

inline constexpr const char* kSplatFilterShader = "Hidden/Geoloom/SplatFilter";
inline constexpr const char* kHoleStampShader = "Hidden/Geoloom/HoleStamp";

// The box a texture (`paintAreaClamps` true) or hole stamp reaches: the spline area's bounds
// for a spline-area falloff, the footprint for the other shaped falloffs, and for a global
// one everything within 49999.5 of the origin, or a clamping paint area's bounds when asked.
engine::Bounds FilterStampBounds(const Stamp& stamp, const FilterSet& filterSet, bool paintAreaClamps);

class TextureStamp : public Stamp, public ITextureModifier {
public:
    static constexpr const char* kTypeName = "TextureStamp";
    static constexpr const char* kDescription = "Paints a terrain layer onto the tiles it covers, where its filters and falloff allow.";

    std::shared_ptr<engine::TerrainLayer> layer;
    FilterSet filterSet;
    bool ignoreOcclusion = false;
    std::unique_ptr<engine::Material> material;  // made at the first initialise and kept
    std::array<engine::Texture*, 2> _mrt{};      // the two colour targets of one draw
    int channelIndex = -1;                       // the layer's position on the last tile

    static void Reflect(engine::Reflector<TextureStamp>& r);

    void Initialize() override;
    void Dispose() override;
    FilterSet* GetFilterSet() override { return &filterSet; }
    engine::Bounds GetBounds() const override;
    void InqTerrainLayers(engine::TerrainTile& terrain, TerrainLayerList& prototypes) override;
    bool NeedCurvatureMap() const override { return filterSet.NeedCurvatureMap(); }
    bool NeedFlowMap() const override { return filterSet.NeedFlowMap(); }
    bool ApplyTextureStamp(engine::RenderTexture* indexSrc, engine::RenderTexture* indexDest,
                           engine::RenderTexture* weightSrc, engine::RenderTexture* weightDest,
                           TextureData& splatmapData, OcclusionData& od) override;
    bool IsEnabled() const override { return Stamp::IsEnabled(); }
    void StripInBuild() override { Stamp::StripInBuild(); }
};

class HoleStamp : public Stamp, public IHoleModifier {
public:
    static constexpr const char* kTypeName = "HoleStamp";
    static constexpr const char* kDescription = "Cuts holes into the tiles it covers, where its filters and falloff allow.";

    FilterSet filterSet;
    std::unique_ptr<engine::Material> material;  // lives for one composition

    static void Reflect(engine::Reflector<HoleStamp>& r);

    void Initialize() override;
    void Dispose() override { material.reset(); }
    FilterSet* GetFilterSet() override { return &filterSet; }
    engine::Bounds GetBounds() const override;
    bool IsValidHoleStamp() const override { return true; }
    bool NeedCurvatureMap() const override { return filterSet.NeedCurvatureMap(); }
    bool NeedFlowMap() const override { return filterSet.NeedFlowMap(); }
    void ApplyHoleStamp(engine::RenderTexture* src, engine::RenderTexture* dest, HoleData& holeData,
                        OcclusionData& od) override;
    bool IsEnabled() const override { return Stamp::IsEnabled(); }
    void StripInBuild() override { Stamp::StripInBuild(); }
};

}  // namespace rivlo
