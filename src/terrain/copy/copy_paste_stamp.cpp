/*
 * Pastes a captured CopyStamp onto terrain tiles: heights, texture layers and holes each have
 * their own pass. Placement comes from this object's transform and the falloff from a companion
 * HeightStamp on the same object, which also does the height pass. OnEnable makes sure the
 * companion exists, and Initialize unpacks the stamp and creates the splat material, so it has to
 * run before texturing can be applied. Each pass first builds a ScaleSnap for the resolution of
 * its target and then computes its matrix or hands over to the companion.
 */
#include "terrain/copy/copy_paste_stamp.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/gpu/gpu_device.hpp"
#include "engine/gpu/render_texture.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/copy/paste_kernels.hpp"
#include "terrain/copy/scale_snap.hpp"
#include "terrain/core/height_stamp_common.hpp"
#include "terrain/core/occlusion_data.hpp"
#include "terrain/core/paint_falloff_area.hpp"
#include "terrain/core/splat_stamps.hpp"
#include "terrain/core/stamp_data.hpp"
#include "terrain/core/terrain_util.hpp"
#include "terrain/splines/spline_area.hpp"

namespace rivlo {

using engine::Vector3;

void CopyPasteStamp::Reflect(engine::Reflector<CopyPasteStamp>& r) {
    Stamp::ReflectStamp(r);
    r.Field("stamp", &CopyPasteStamp::stamp)
        .Field("copyHeights", &CopyPasteStamp::copyHeights)
        .Field("copyTexturing", &CopyPasteStamp::copyTexturing)
        .Field("copyTrees", &CopyPasteStamp::copyTrees)
        .Field("copyDetails", &CopyPasteStamp::copyDetails)
        .Field("copyHoles", &CopyPasteStamp::copyHoles)
        .Field("applyHeights", &CopyPasteStamp::applyHeights)
        .Field("applyTexturing", &CopyPasteStamp::applyTexturing)
        .Field("applyTrees", &CopyPasteStamp::applyTrees)
        .Field("applyDetails", &CopyPasteStamp::applyDetails)
        .Field("applyHoles", &CopyPasteStamp::applyHoles)
        .Field("pixelQuantization", &CopyPasteStamp::pixelQuantization)
        .Field("heightStamp", &CopyPasteStamp::heightStamp)
        .Field("version", &CopyPasteStamp::version);
}

// Rounds to the nearest multiple of increment, with ties going up: 10.3 at 0.5 lies 0.3 from 10
// and 0.2 from 10.5, so it gives 10.5. An increment that is zero, negative or NaN returns the
// input unchanged.
float CopyPasteStamp::FindClosestDivisible(float inputValue, float increment) {
    if (!(increment > 0.0f)) return inputValue;
    const float lo = std::floor(inputValue / increment) * increment;
    const float hi = std::ceil(inputValue / increment) * increment;
    return std::fabs(inputValue - lo) < std::fabs(inputValue - hi) ? lo : hi;
}

// Fits the stamp's x and z scale to a whole number of texels of a texture textureSize wide across
// the tile; y is left alone.
void CopyPasteStamp::SetTerrainScale(engine::Transform& stamp, const engine::TerrainTile& t, int textureSize) {
    if (!t.terrainData || textureSize < 1) return;
    const Vector3 s = stamp.localScale();
    const float texelX = t.terrainData->size.x / static_cast<float>(textureSize);
    const float texelZ = t.terrainData->size.z / static_cast<float>(textureSize);
    const Vector3 snapped{FindClosestDivisible(s.x, texelX), s.y, FindClosestDivisible(s.z, texelZ)};
    const Vector3 d = s - snapped;
    // Compares the squared length, so changes under 1e-5 are ignored and an already snapped
    // transform is not written again.
    if (d.x * d.x + d.y * d.y + d.z * d.z >= 1e-10f) stamp.SetLocalScale(snapped);
}

void CopyPasteStamp::OnEnable() {
    // An existing HeightStamp on the object is reused before a new one is created, so enabling
    // again does not add a second one.
    if (!heightStamp) heightStamp = GetComponent<HeightStamp>();
    if (!heightStamp) {
        // Made current (version 2) so that its own enable does not move this object; disabled
        // at once, so the composer never gathers it as a modifier of its own.
        auto companion = std::make_unique<HeightStamp>();
        companion->falloff.filterType = FalloffFilter::FilterType::Box;
        companion->mode = CombineMode::Max;
        companion->version = 2;
        // The object takes ownership through the moved pointer; heightStamp is a plain reference
        // to the component it now holds.
        heightStamp = &static_cast<HeightStamp&>(
            sceneObject().AddComponent(std::move(companion), engine::TypeInfoOf<HeightStamp>()));
        heightStamp->SetEnabled(false);
    }
    if (stamp) {
        // Objects saved with an older version are put at y = 0 for the modes listed. This has to
        // come before version is set to 2, which stops the move from being repeated on the next
        // enable.
        const CombineMode mode = heightStamp->mode;
        if ((version == 1 && mode != CombineMode::Override && mode != CombineMode::Max) ||
            (version == 0 && mode == CombineMode::Max)) {
            Vector3 p = transform().position();
            p.y = 0;
            transform().SetPosition(p);
        }
    }
    version = 2;
    Stamp::OnEnable();
}

void CopyPasteStamp::OnDisable() {
    if (stamp) InvalidateComposer();
}

void CopyPasteStamp::Initialize() {
    if (stamp) {
        engine::GpuDevice& gpu = world().gpu();
        EnsurePasteKernels(gpu);
        // The height map is handed to the companion after unpacking, and the kernels are ensured
        // before the splat material is created from its shader.
        stamp->Unpack(&world().log());
        if (heightStamp) heightStamp->stamp = stamp->heightMap;
        splatPaste = gpu.CreateMaterial(kPasteSplatShader);
        _mrt = {};
    }
    if (heightStamp) heightStamp->Initialize();
}

// Releases what Initialize made for this object. The unpacked stamp and the companion are left as
// they are, and texturing is skipped until Initialize runs again.
void CopyPasteStamp::Dispose() {
    splatPaste.reset();
    _mrt = {};
}

engine::Bounds CopyPasteStamp::GetBounds() const {
    if (heightStamp) {
        const FalloffFilter& f = heightStamp->falloff;
        // A spline area decides the bounds first, then a paint area that clamps to its own bounds;
        // otherwise the transform does. InqTerrainLayers relies on this to choose the tiles it
        // reports to.
        if (f.filterType == FalloffFilter::FilterType::SplineArea && f.splineArea) return f.splineArea->GetBounds();
        if (f.paintArea && f.paintArea->clampOutsideOfBounds) return f.paintArea->GetBounds();
    }
    return TerrainUtil::GetBounds(transform());
}

bool CopyPasteStamp::ApplyHeightStamp(engine::RenderTexture* source, engine::RenderTexture* dest,
                                      HeightmapData& heightmapData, OcclusionData& od) {
    if (!stamp || !applyHeights || !heightStamp || !stamp->heightMap || !dest || !heightmapData.terrain) return false;
    // A height map's texels are its vertices: Rh − 1 of them span the tile.
    const ScaleSnap snap(*this, *heightmapData.terrain, dest->Width() - 1);
    engine::Texture2D& heights = *stamp->heightMap;
    // Point takes the value of a single texel, which gives steps when the copy is enlarged;
    // Bilinear blends between neighbours.
    heights.SetFilter(pixelQuantization ? engine::FilterMode::Point : engine::FilterMode::Bilinear);
    heights.SetWrap(engine::WrapMode::Clamp);
    heightStamp->stamp = stamp->heightMap;
    return heightStamp->ApplyHeightStampAbsolute(source, dest, heightmapData, od, stamp->heightRenorm);
}

bool CopyPasteStamp::ApplyTextureStamp(engine::RenderTexture* indexSrc, engine::RenderTexture* indexDest,
                                       engine::RenderTexture* weightSrc, engine::RenderTexture* weightDest,
                                       TextureData& data, OcclusionData& od) {
    if (!applyTexturing || !stamp || stamp->layers.empty() || !stamp->indexMap || !stamp->weightMap || !splatPaste ||
        !heightStamp || !data.terrain || !indexSrc)
        return false;
    engine::TerrainTile& t = *data.terrain;
    const ScaleSnap snap(*this, t, indexSrc->Width());
    // channels has a fixed size and the loop below writes one entry per layer, so the count is cut
    // to fit and the overflow logged.
    std::size_t n = stamp->layers.size();
    if (n > channels.size()) {
        world().log().Error(kTooManyLayers);
        n = channels.size();
    }
    // The index map names layers by their position in the copy, and this table turns that into the
    // tile's channel: if the copy's layer 0 is channel 3 on this tile, channels[0] is 3.
    for (std::size_t i = 0; i < n; ++i)
        channels[i] = static_cast<float>(TerrainUtil::FindTextureChannelIndex(t, stamp->layers[i]));
    engine::Material& m = *splatPaste;
    m.SetFloatArray("_Channels", channels);
    m.SetTexture("_OrigWeightMap", weightSrc);
    m.SetTexture("_OrigIndexMap", indexSrc);
    m.SetTexture("_WeightMap", stamp->weightMap.get());
    m.SetTexture("_IndexMap", stamp->indexMap.get());
    m.SetTexture("_PlacementMask", od.terrainMask);
    // The builder is shared with the hole pass, so keywords left from there must go first.
    // PrepareMaterial then adds those for the falloff, and Assign puts the finished set on the
    // material.
    keywordBuilder.Clear();
    heightStamp->falloff.PrepareMaterial(m, transform(), keywordBuilder.keywords);
    keywordBuilder.Assign(m);
    m.SetMatrix("_Transform", TerrainUtil::ComputeStampMatrix(t, transform(), false, 0, 0));
    m.SetVector("_NoiseUV", NoiseUvOf(t, GetTerrainScalingFactor(&t)));
    // Index and weight are written by one draw into two targets, in this order.
    _mrt = {indexDest, weightDest};
    world().gpu().Draw({_mrt[0], _mrt[1]}, m, 0);
    return true;
}

// Reports the copy's layers for a tile its bounds touch, under the same switches and maps that the
// texture pass asks for. Null entries are skipped.
void CopyPasteStamp::InqTerrainLayers(engine::TerrainTile& terrain, TerrainLayerList& prototypes) {
    if (!applyTexturing || !stamp || stamp->layers.empty() || !stamp->indexMap || !stamp->weightMap) return;
    if (!TerrainUtil::ComputeTerrainBounds(&terrain).Intersects(GetBounds())) return;
    for (const auto& layer : stamp->layers)
        if (layer) prototypes.push_back(layer);
}

// Asks whether the stamp has hole data, not whether its texture exists; ApplyHoleStamp tests
// holeMap separately.
bool CopyPasteStamp::IsValidHoleStamp() const {
    return stamp && applyHoles && stamp->HasHoleData();
}

void CopyPasteStamp::ApplyHoleStamp(engine::RenderTexture* src, engine::RenderTexture* dest, HoleData& data,
                                    OcclusionData&) {
    if (!dest) return;
    engine::GpuDevice& gpu = world().gpu();
    // With no source the target is filled with 1, which means solid ground, as values below 0.5
    // count as holes.
    if (!IsValidHoleStamp() || !stamp->holeMap || !heightStamp || !data.terrain) {
        // The hole buffers swap after every hole modifier: what earlier ones cut goes through.
        if (src) gpu.CopyTexture(*src, *dest);
        else gpu.Clear(*dest, {1, 1, 1, 1});
        return;
    }
    engine::TerrainTile& t = *data.terrain;
    // Holes are stored per cell, so the full width is used here, without the − 1 of the height
    // pass.
    const ScaleSnap snap(*this, t, dest->Width());
    EnsurePasteKernels(gpu);
    // This material belongs to the call and is freed on return, whereas splatPaste is kept between
    // calls.
    const std::unique_ptr<engine::Material> m = gpu.CreateMaterial(kHoleStampShader);
    if (!m) return;
    keywordBuilder.Clear();
    // Added after Clear and before Assign, so the keyword reaches the shader along with those of
    // the falloff.
    keywordBuilder.Add(kCopyPasteKeyword);
    heightStamp->falloff.PrepareMaterial(*m, transform(), keywordBuilder.keywords);
    keywordBuilder.Assign(*m);
    m->SetMatrix("_Transform", TerrainUtil::ComputeStampMatrix(t, transform(), false, 0, 0));
    m->SetTexture("_PasteTex", stamp->holeMap.get());
    m->SetVector("_NoiseUV", NoiseUvOf(t, GetTerrainScalingFactor(&t)));
    gpu.Blit(src, *dest, *m, 0);
}

}  // namespace rivlo
