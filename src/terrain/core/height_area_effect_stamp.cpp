/*
 * Turns the stamp's settings into keywords and material properties and draws one full pass from
 * the source heights to the destination. Initialize prepares what the pass needs, and
 * ApplyHeightStamp calls it itself when there is no material yet. The falloff serves both the
 * bounds and the pass, so the area reported and the area changed come from the same settings. Only
 * the properties of the chosen effect are set; the placement and size values are set for all
 * effects.
 */
#include "terrain/core/height_area_effect_stamp.hpp"

#include "engine/gpu/gpu_device.hpp"
#include "engine/gpu/render_texture.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/height_area_effect_kernel.hpp"
#include "terrain/core/stamp_data.hpp"
#include "terrain/core/terrain_util.hpp"

namespace rivlo {

namespace {
// The numbers must equal the values of EffectType.
constexpr engine::EnumEntry kEffectTypes[] = {{0, "Terrace"}, {1, "Beach"}, {2, "RemapCurve"}, {3, "Noise"}};
}  // namespace

// The pointer is never read; its type alone selects this overload.
std::span<const engine::EnumEntry> EnumEntries(HeightAreaEffectStamp::EffectType*) { return kEffectTypes; }

void HeightAreaEffectStamp::Reflect(engine::Reflector<HeightAreaEffectStamp>& r) {
    Stamp::ReflectStamp(r);
    r.Field("effectType", &HeightAreaEffectStamp::effectType)
        .Field("falloff", &HeightAreaEffectStamp::falloff)
        .Field("noise", &HeightAreaEffectStamp::noise)
        .Field("combineMode", &HeightAreaEffectStamp::combineMode)
        .Field("combineBlend", &HeightAreaEffectStamp::combineBlend)
        .Field("terraceSize", &HeightAreaEffectStamp::terraceSize)
        .Field("terraceStrength", &HeightAreaEffectStamp::terraceStrength)
        .Field("beachDistance", &HeightAreaEffectStamp::beachDistance)
        .Field("beachPower", &HeightAreaEffectStamp::beachPower)
        .Field("remapCurve", &HeightAreaEffectStamp::remapCurve);
}

// The kernels are registered before the material is created, since the material is made from a
// shader name. Material and baked curve are built only when absent, so repeated calls keep the
// existing ones.
void HeightAreaEffectStamp::Initialize() {
    engine::GpuDevice& gpu = world().gpu();
    EnsureHeightKernels(gpu);
    if (!material) material = gpu.CreateMaterial(kHeightAreaEffectShader);
    if (effectType == EffectType::RemapCurve && !remapCurveTex) remapCurveTex.reset(BakeRemapCurve(remapCurve));
}

// The falloff has the first say on the area; when it gives no bounds, the stamp's transform does.
engine::Bounds HeightAreaEffectStamp::GetBounds() const {
    if (auto b = FalloffDecidedBounds(falloff, transform())) return *b;
    return TerrainUtil::GetBounds(transform());
}

bool HeightAreaEffectStamp::ApplyHeightStamp(engine::RenderTexture* source, engine::RenderTexture* dest,
                                             HeightmapData& heightmapData, OcclusionData&) {
    if (!material) Initialize();
    engine::TerrainTile& tile = *heightmapData.terrain;
    engine::Material& m = *material;
    std::vector<std::string>& keywords = keywordBuilder.keywords;
    // The keyword list lives on between calls, so it is emptied before the falloff adds to it
    // through the reference. Clearing any later would lose the falloff's keywords.
    keywordBuilder.Clear();
    falloff.PrepareMaterial(m, transform(), keywords);
    falloff.PrepareTerrain(m, tile, transform(), keywords);
    switch (effectType) {
        case EffectType::Terrace:
            keywordBuilder.Add("_TERRACE");
            m.SetFloat("_TerraceSize", terraceSize);
            m.SetFloat("_TerraceStrength", terraceStrength);
            break;
        case EffectType::Beach:
            keywordBuilder.Add("_BEACH");
            m.SetFloat("_BeachDistance", beachDistance);
            m.SetFloat("_BeachPower", beachPower);
            break;
        case EffectType::RemapCurve:
            keywordBuilder.Add("_REMAP");
            // The effect may have been switched to the curve after Initialize ran for another one,
            // so the texture can still be missing here.
            if (!remapCurveTex) remapCurveTex.reset(BakeRemapCurve(remapCurve));
            m.SetTexture("_RemapCurve", remapCurveTex.get());
            break;
        case EffectType::Noise:
            // Unlike the other cases, no keyword is added here directly: the noise gets the list
            // and the prefix.
            noise.PrepareMaterial(m, "_NOISE", "_Noise", keywords);
            m.SetFloat("_CombineMode", static_cast<float>(combineMode));
            m.SetFloat("_CombineBlend", combineBlend);
            break;
    }
    // A stamp at y 120 over a tile at y 100 puts the water level 20 m above the tile's base.
    m.SetFloat("_WorldPosY", transform().position().y);
    // The tile's own world y, so the kernel can bring the world height above into the tile's frame.
    m.SetFloat("_TileWorldY", tile.GetPosition().y);
    m.SetMatrix("_Transform", TerrainUtil::ComputeStampMatrix(tile, transform(), true, 0, 0));
    m.SetVector("_RealSize", TerrainUtil::ComputeTerrainSize(tile));
    m.SetVector("_NoiseUV", NoiseUvOf(tile, GetTerrainScalingFactor(&tile)));
    // Has to follow all keyword additions and precede the draw, which runs with whatever the
    // material holds.
    keywordBuilder.Assign(m);
    world().gpu().Blit(source, *dest, m);
    // Tells the caller that the new heights are in dest, whatever the effect.
    return true;
}

// A null material is also what makes ApplyHeightStamp call Initialize again.
void HeightAreaEffectStamp::OnDestroy() {
    material.reset();
    Stamp::OnDestroy();
}

}  // namespace rivlo
