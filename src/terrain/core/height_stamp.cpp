/*
 * Turns a height stamp's settings into material properties and keywords, then draws one blit from
 * a source height map into a destination for a tile. Both apply methods build the material through
 * Initialize when there is none, clear the keyword list, let PrepareMaterial and SetCommon fill in
 * the shared values, and assign the keywords just before the blit. The two share one material, so
 * each call rewrites the values that the kernel reads without a keyword. On enable, older saved
 * stamps are moved once to the current height convention.
 */
#include "terrain/core/height_stamp.hpp"

#include "engine/core/log.hpp"
#include "engine/gpu/gpu_device.hpp"
#include "engine/gpu/render_texture.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/height_stamp_kernel.hpp"
#include "terrain/core/occlusion_data.hpp"
#include "terrain/core/stamp_data.hpp"
#include "terrain/core/stamp_image.hpp"
#include "terrain/core/terrain_util.hpp"

namespace rivlo {

using engine::Vector4;

namespace {
constexpr engine::EnumEntry kCombineModes[] = {{0, "Override"}, {1, "Max"},      {2, "Min"},
                                               {3, "Add"},      {4, "Subtract"}, {5, "Multiply"},
                                               {6, "Average"},  {7, "Difference"}, {8, "SqrtMultiply"},
                                               {9, "Blend"}};
}  // namespace

// The pointer argument is never read: its type alone selects this overload for CombineMode. The
// span views a static table, so it stays valid for the life of the program.
std::span<const engine::EnumEntry> EnumEntries(CombineMode*) { return kCombineModes; }

// The base class adds its fields first. The stamp texture, the material and the baked curve are
// left out because Initialize can rebuild them, while version is included so that OnEnable can
// tell which convention a stamp was saved under.
void HeightStamp::Reflect(engine::Reflector<HeightStamp>& r) {
    Stamp::ReflectStamp(r);
    r.Field("stampImage", &HeightStamp::stampImage)
        .Field("mode", &HeightStamp::mode)
        .Field("falloff", &HeightStamp::falloff)
        .Field("twist", &HeightStamp::twist)
        .Field("erosion", &HeightStamp::erosion)
        .Field("erosionSize", &HeightStamp::erosionSize)
        .Field("power", &HeightStamp::power)
        .Field("invert", &HeightStamp::invert)
        .Field("useHeightRemap", &HeightStamp::useHeightRemap)
        .Field("remapCurve", &HeightStamp::remapCurve)
        .Field("blend", &HeightStamp::blend)
        .Field("remapRange", &HeightStamp::remapRange)
        .Field("scaleOffset", &HeightStamp::scaleOffset)
        .Field("tiltX", &HeightStamp::tiltX)
        .Field("tiltZ", &HeightStamp::tiltZ)
        .Field("tiltScaleX", &HeightStamp::tiltScaleX)
        .Field("tiltScaleZ", &HeightStamp::tiltScaleZ)
        .Field("mipBias", &HeightStamp::mipBias)
        .Field("version", &HeightStamp::version);
}

// Every build step is guarded by a null test, so calling this again creates just what is absent. A
// texture set in code wins over stampImage, which is then not loaded at all.
void HeightStamp::Initialize() {
    if (!stamp && !stampImage.empty() && !imageTried_) {
        // Tried once: a missing image is reported once and the stamp runs without one.
        imageTried_ = true;
        StampImage image = LoadStampImage(world().config().assetRoot / stampImage);
        if (image) stamp = std::shared_ptr<engine::Texture2D>(std::move(image.texture));
        else world().log().Error(image.error);
    }
    // This is a starting value; PrepareMaterial picks the wrap mode again before each blit.
    if (stamp) stamp->SetWrap(engine::WrapMode::Clamp);
    engine::GpuDevice& gpu = world().gpu();
    // The kernels are registered before the material is created, since the material is asked for
    // by shader name.
    EnsureHeightKernels(gpu);
    if (!material) material = gpu.CreateMaterial(kHeightmapStampShader);
    // A later edit of remapCurve has no effect while a baked texture exists; ClearRemapCurve has
    // to drop it first.
    if (useHeightRemap && !remapCurveTex) remapCurveTex.reset(BakeRemapCurve(remapCurve));
}

// The falloff has the first word: a spline or paint area may replace the box, and the transform's
// own footprint is used when it does not.
engine::Bounds HeightStamp::GetBounds() const {
    if (auto b = FalloffDecidedBounds(falloff, transform())) return *b;
    return TerrainUtil::GetBounds(transform());
}

// Needs a material, and a keyword list the caller has just cleared, because it only appends. The
// caller must assign the list to the material afterwards.
void HeightStamp::PrepareMaterial(HeightmapData& heightmapData) {
    engine::TerrainTile& tile = *heightmapData.terrain;
    engine::Material& m = *material;
    std::vector<std::string>& keywords = keywordBuilder.keywords;
    // The base height comes from the stamp's position in terrain space, so moving the object up or
    // down shifts the range the stamp covers, while its world scale y gives the extent of that
    // range.
    const float h0 = heightmapData.WorldToTerrainMatrix().MultiplyPoint3x4(transform().position()).y;
    const float hs = transform().lossyScale().y;
    m.SetMatrix("_Transform", TerrainUtil::ComputeStampMatrix(tile, transform(), true, 0, 0));
    m.SetVector("_RealSize", TerrainUtil::ComputeTerrainSize(tile));
    if (stamp) {
        // Measures how far the scale and offset are from the identity (1, 1, 0, 0). An untouched
        // stamp is clamped, so its border does not wrap round to the opposite side; a scale of (2,
        // 1) gives a squared distance of 1 and repeats the image. The mode is stored on the
        // texture, which other stamps may share, so it is set again for each blit.
        const Vector4 d = scaleOffset - Vector4{1, 1, 0, 0};
        const float squared = d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w;
        stamp->SetWrap(squared < 9.9999994e-11f ? engine::WrapMode::Clamp : engine::WrapMode::Repeat);
    }
    m.SetTexture("_StampTex", stamp.get());
    m.SetFloat("_MipBias", mipBias);
    m.SetVector("_RemapRange", remapRange);
    m.SetVector("_ScaleOffset", scaleOffset);
    m.SetFloat("_CombineBlend", blend);
    falloff.PrepareTerrain(m, tile, transform(), keywords);
    falloff.PrepareMaterial(m, transform(), keywords);
    const float realHeight = heightmapData.RealHeight();
    // Bottom and top of the stamp as fractions of the real height: with a base of 100, a scale of
    // 50 and a real height of 500 this is (0.2, 0.3).
    m.SetVector("_HeightRemap", engine::Vector2{h0 / realHeight, (hs + h0) / realHeight});
    m.SetInt("_CombineMode", static_cast<int>(mode));
    // A zero leaves the keyword out, and the kernel then ignores whatever twist the material still
    // holds from an earlier call. Erosion and the remap curve below follow the same rule.
    if (twist != 0) {
        keywordBuilder.Add("_TWIST");
        m.SetFloat("_Twist", twist);
    }
    if (erosion != 0) {
        keywordBuilder.Add("_EROSION");
        m.SetFloat("_Erosion", erosion);
        m.SetFloat("_ErosionSize", erosionSize);
    }
    if (useHeightRemap) {
        keywordBuilder.Add("_USEHEIGHTREMAPCUVE");
        m.SetTexture("_HeightRemapCurve", remapCurveTex.get());
    }
}

// Sets what both apply methods take from the pass rather than from the stamp. The placement mask
// may be null, which the kernel treats as no occlusion.
void HeightStamp::SetCommon(engine::RenderTexture* source, HeightmapData& heightmapData, OcclusionData& od) {
    engine::Material& m = *material;
    m.SetFloat("_AlphaMapSize", static_cast<float>(source->Width()));
    m.SetTexture("_PlacementMask", od.terrainMask);
    m.SetVector("_NoiseUV", NoiseUvOf(*heightmapData.terrain, GetTerrainScalingFactor(heightmapData.terrain)));
}

// The order matters: keywords are cleared before PrepareMaterial adds its own, and assigned after
// the last Add, so that the blit sees the full set for this call and none from the one before.
bool HeightStamp::ApplyHeightStamp(engine::RenderTexture* source, engine::RenderTexture* dest,
                                   HeightmapData& heightmapData, OcclusionData& od) {
    if (!material) Initialize();
    keywordBuilder.Clear();
    PrepareMaterial(heightmapData);
    SetCommon(source, heightmapData, od);
    engine::Material& m = *material;
    m.SetFloat("_Power", power);
    m.SetFloat("_Blend", blend);
    m.SetFloat("_Invert", invert ? 1.0f : 0.0f);
    // The flags travel as floats; the kernel counts 0.5 and above as set.
    m.SetVector("_TiltScale", engine::Vector2{tiltScaleX ? 1.0f : 0.0f, tiltScaleZ ? 1.0f : 0.0f});
    m.SetVector("_Tilt", engine::Vector3{tiltX, 0, tiltZ});
    // With a power of 1 and no tilt the kernel skips this step altogether, including its clamp of
    // negative stamp values to 0, which a remap range reaching below 0 can produce.
    if (power != 1 || tiltX != 0 || tiltZ != 0) keywordBuilder.Add("_USEPOWORTILT");
    keywordBuilder.Assign(m);
    world().gpu().Blit(source, *dest, m);
    return true;
}

// Shares the material with ApplyHeightStamp but ignores the stamp's own power, inversion and
// combine mode: the paste keyword makes the kernel replace the height instead of combining it.
bool HeightStamp::ApplyHeightStampAbsolute(engine::RenderTexture* source, engine::RenderTexture* dest,
                                           HeightmapData& heightmapData, OcclusionData& od,
                                           engine::Vector2 heightRenorm) {
    if (!material) Initialize();
    engine::Material& m = *material;
    m.SetVector("_HeightRenorm", heightRenorm);
    keywordBuilder.Clear();
    keywordBuilder.Add("_PASTESTAMP");
    keywordBuilder.Add("_ABSOLUTEHEIGHT");
    PrepareMaterial(heightmapData);
    SetCommon(source, heightmapData, od);
    // Neutral values overwrite those of an earlier ApplyHeightStamp. The inversion matters most,
    // because the kernel reads it without a keyword.
    m.SetFloat("_Power", 1);
    m.SetFloat("_Blend", 1);
    m.SetFloat("_Invert", 0);
    keywordBuilder.Assign(m);
    // Must follow PrepareMaterial, which has set the other form of this matrix. The paste branch
    // of the kernel feeds it tile coordinates rather than the blit's uv.
    m.SetMatrix("_Transform", TerrainUtil::ComputeStampMatrix(*heightmapData.terrain, transform(), false, 0, 0));
    world().gpu().Blit(source, *dest, m);
    return true;
}

void HeightStamp::OnEnable() {
    // Moves stamps saved under an older version to world height 0: version 1 in modes other than
    // Override and Max, version 0 in Max alone. For example, a version 1 Add stamp at y = 30 goes
    // to y = 0, while a version 1 Max stamp stays where it is.
    const bool snap = (version == 1 && mode != CombineMode::Override && mode != CombineMode::Max) ||
                      (version == 0 && mode == CombineMode::Max);
    if (snap) {
        engine::Vector3 p = transform().position();
        p.y = 0;
        transform().SetPosition(p);
    }
    // The base class is enabled after the move, so it starts from the final position.
    Stamp::OnEnable();
    // Marks the stamp as converted, so that enabling it again leaves a height the user has since
    // chosen alone.
    version = 2;
}

void HeightStamp::OnDestroy() {
    // With the material gone, a later apply call would go through Initialize again.
    material.reset();
    Stamp::OnDestroy();
}

}  // namespace rivlo
