#pragma once
// A textured height brush: the stamp image, scaled to the stamp's footprint and to its height
// (world scale y from its position's height up), combined with the heights composed so far by
// one of ten combine modes, shaped by its falloff, optionally remapped, twisted, eroded,
// raised to a power and tilted. It also pastes absolute heights for copy stamps.
#include <memory>
#include <string>

#include "engine/core/curve.hpp"
#include "engine/core/vector.hpp"
#include "engine/gpu/material.hpp"
#include "engine/gpu/texture_2d.hpp"
#include "terrain/core/built_texture.hpp"
#include "terrain/core/combine_mode.hpp"
#include "terrain/core/falloff_filter.hpp"
#include "terrain/core/height_stamp_common.hpp"
#include "terrain/core/stamp.hpp"

namespace rivlo {

class HeightStamp : public Stamp, public IHeightModifier {
public:
    static constexpr const char* kTypeName = "HeightStamp";
    static constexpr const char* kDescription = "Stamps a height image into the tiles it covers, combined with the heights composed so far.";
    using CombineMode = rivlo::CombineMode;

    std::shared_ptr<engine::Texture2D> stamp;  // the height shape; set in code or from stampImage
    // A greyscale PNG (8 or 16 bits) relative to the world's asset root, loaded into `stamp` at
    // the first Initialize when no texture was given.
    std::string stampImage;
    CombineMode mode = CombineMode::Max;
    FalloffFilter falloff;
    float twist = 0;         // degrees at the centre; 0 = off
    float erosion = 0;       // 0 … 1; 0 = off
    float erosionSize = 4;   // stamp texels
    float power = 1;         // exponent on the stamp value
    bool invert = false;
    bool useHeightRemap = false;
    engine::Curve remapCurve = LinearCurve();
    BuiltTexture remapCurveTex;  // baked remapCurve, not saved
    float blend = 1;
    engine::Vector2 remapRange{0, 1};
    engine::Vector4 scaleOffset{1, 1, 0, 0};  // texture scale x, y and offset x, y
    float tiltX = 0, tiltZ = 0;
    bool tiltScaleX = false, tiltScaleZ = false;
    float mipBias = 0;
    std::unique_ptr<engine::Material> material;  // created at the first Initialize
    std::int32_t version = 0;

    static void Reflect(engine::Reflector<HeightStamp>& r);

    void Initialize() override;
    void Dispose() override {}
    engine::Bounds GetBounds() const override;
    bool IsEnabled() const override { return Stamp::IsEnabled(); }
    void StripInBuild() override { Stamp::StripInBuild(); }
    bool ApplyHeightStamp(engine::RenderTexture* source, engine::RenderTexture* dest, HeightmapData& heightmapData,
                          OcclusionData& od) override;
    // Pastes absolute heights: t = bottom + s · heightRenorm.x + heightRenorm.y, as Override.
    bool ApplyHeightStampAbsolute(engine::RenderTexture* source, engine::RenderTexture* dest,
                                  HeightmapData& heightmapData, OcclusionData& od, engine::Vector2 heightRenorm);
    // Forgets the baked curve; the next Initialize bakes it again.
    void ClearRemapCurve() { remapCurveTex.reset(); }

    void OnEnable() override;
    void OnDestroy() override;

private:
    void PrepareMaterial(HeightmapData& heightmapData);
    void SetCommon(engine::RenderTexture* source, HeightmapData& heightmapData, OcclusionData& od);
    bool imageTried_ = false;
};

}  // namespace rivlo
