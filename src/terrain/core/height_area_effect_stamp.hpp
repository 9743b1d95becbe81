#pragma once
// Changes the heights already composed inside its area, without a texture: terraces, a beach
// shelf at its own height, a remap of the tile's height range through a curve, or noise.
#include <memory>

#include "engine/core/curve.hpp"
#include "engine/gpu/material.hpp"
#include "terrain/core/built_texture.hpp"
#include "terrain/core/combine_mode.hpp"
#include "terrain/core/falloff_filter.hpp"
#include "terrain/core/height_stamp_common.hpp"
#include "terrain/core/noise.hpp"
#include "terrain/core/stamp.hpp"

namespace rivlo {

class HeightAreaEffectStamp : public Stamp, public IHeightModifier {
public:
    static constexpr const char* kTypeName = "HeightAreaEffectStamp";
    static constexpr const char* kDescription = "Terraces, beach shelves, remap curves or noise on the heights inside its area.";
    enum class EffectType { Terrace = 0, Beach = 1, RemapCurve = 2, Noise = 3 };

    EffectType effectType = EffectType::Terrace;
    FalloffFilter falloff;
    Noise noise;                  // Noise effect: its value in metres
    CombineMode combineMode = CombineMode::Add;
    float combineBlend = 0;       // the Blend mode's amount
    float terraceSize = 1;        // metres a step
    float terraceStrength = 1;    // 0 … 1
    float beachDistance = 5;      // metres above and below the stamp's height
    float beachPower = 1;
    engine::Curve remapCurve = LinearCurve();
    std::unique_ptr<engine::Material> material;  // created at the first Initialize
    BuiltTexture remapCurveTex;                  // baked remapCurve, not saved

    static void Reflect(engine::Reflector<HeightAreaEffectStamp>& r);

    void Initialize() override;
    void Dispose() override {}
    engine::Bounds GetBounds() const override;
    bool IsEnabled() const override { return Stamp::IsEnabled(); }
    void StripInBuild() override { Stamp::StripInBuild(); }
    bool ApplyHeightStamp(engine::RenderTexture* source, engine::RenderTexture* dest, HeightmapData& heightmapData,
                          OcclusionData& od) override;
    void OnDestroy() override;
};

std::span<const engine::EnumEntry> EnumEntries(HeightAreaEffectStamp::EffectType*);

}  // namespace rivlo
