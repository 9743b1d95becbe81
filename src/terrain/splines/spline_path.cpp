/*
 * Turns a spline, or a list of spline descs, into changes to a tile's heights, texture layers and
 * occlusion masks. RenderField draws the distance field of a tile's renderer with the range from
 * ComputeMaxSDF, and GetBounds grows the box by the same range. ApplyHeightStamp carves heights
 * and then rewrites the masks; ApplyTextureStamp paints the layers. Both read that field through
 * materials that Initialize creates once and that stay alive between calls, so values left by an
 * earlier pass must be overwritten. ClearSplineRenders drops fields and the cached box after a
 * change.
 */
#include "terrain/splines/spline_path.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "engine/splines/spline_container_component.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/geoloom.hpp"
#include "terrain/core/stamp_data.hpp"
#include "terrain/core/terrain_util.hpp"
#include "terrain/splines/spline_bounds.hpp"
#include "terrain/splines/spline_curve_lut.hpp"
#include "terrain/splines/spline_path_height.hpp"
#include "terrain/splines/spline_path_texture.hpp"
#include "terrain/splines/spline_sdf_to_mask.hpp"
#include "terrain/core/occlusion_data.hpp"

namespace rivlo {

using engine::Bounds;
using engine::Vector3;

namespace {
// Stands in for the real height range of a box, so that a tile is matched by x and z and not
// missed because of its height.
constexpr float kVerticalReach = 100000;
// The numbers go to the height shader unchanged as _CombineMode, so they cannot be renumbered here
// alone; the search qualities below are likewise passed on as the renderer's step count.
constexpr engine::EnumEntry kCombineModes[] = {{0, "Override"}, {1, "Max"}, {2, "Min"}, {9, "Blend"}};
constexpr engine::EnumEntry kSearchQualities[] = {{64, "VeryLow"},   {128, "Low"},       {256, "Medium"},
                                                  {512, "High"},     {1024, "VeryHigh"}, {2048, "ExtremelyHigh"}};

// (tile x / tile width, tile z / tile length, terrain scaling factor, 0): where the tile lies
// for the noises, in kilometres once multiplied out.
engine::Vector4 NoiseUV(const engine::TerrainTile& tile) {
    // A tile at x = 2000 that is 1000 wide gets 2, and its equally wide neighbour gets 3, so the
    // step between them is exactly one. A size of zero gives 0 instead of a division by zero.
    const Vector3 p = tile.GetPosition(), size = tile.terrainData->size;
    return {size.x > 0 ? p.x / size.x : 0.0f, size.z > 0 ? p.z / size.z : 0.0f, Stamp::GetTerrainScalingFactor(&tile), 0};
}

}  // namespace

std::span<const engine::EnumEntry> EnumEntries(SplinePath::CombineMode*) {
    return kCombineModes;
}

std::span<const engine::EnumEntry> EnumEntries(SplinePath::SearchQuality*) {
    return kSearchQualities;
}

void SplinePath::Reflect(engine::Reflector<SplinePath>& r) {
    Stamp::ReflectStamp(r);
    r.Field("heightBlendMode", &SplinePath::heightBlendMode)
        .Field("multiSpline", &SplinePath::multiSpline)
        .Field("spline", &SplinePath::spline)
        .Field("positionNoise", &SplinePath::positionNoise)
        .Field("widthNoise", &SplinePath::widthNoise)
        .Field("blend", &SplinePath::blend)
        .Field("treatAsSplineArea", &SplinePath::treatAsSplineArea)
        .Field("sdfRes", &SplinePath::sdfRes)
        .Field("searchQuality", &SplinePath::searchQuality)
        .Field("modifyHeightMap", &SplinePath::modifyHeightMap)
        .Field("width", &SplinePath::width)
        .Field("smoothness", &SplinePath::smoothness)
        .Field("trench", &SplinePath::trench)
        .Field("trenchCurve", &SplinePath::trenchCurve)
        .Field("useTrenchCurve", &SplinePath::useTrenchCurve)
        .Field("heightNoise", &SplinePath::heightNoise)
        .Field("embankmentEasing", &SplinePath::embankmentEasing)
        .Field("embankmentNoise", &SplinePath::embankmentNoise)
        .Field("useTextureCurve", &SplinePath::useTextureCurve)
        .Field("useDetailCurve", &SplinePath::useDetailCurve)
        .Field("useTreeCurve", &SplinePath::useTreeCurve)
        .Field("textureCurve", &SplinePath::textureCurve)
        .Field("treeCurve", &SplinePath::treeCurve)
        .Field("detailCurve", &SplinePath::detailCurve)
        .Field("modifySplatMap", &SplinePath::modifySplatMap)
        .Field("layer", &SplinePath::layer)
        .Field("splatWeight", &SplinePath::splatWeight)
        .Field("splatWidth", &SplinePath::splatWidth)
        .Field("splatSmoothness", &SplinePath::splatSmoothness)
        .Field("embankmentLayer", &SplinePath::embankmentLayer)
        .Field("splatNoise", &SplinePath::splatNoise)
        .Field("clearTrees", &SplinePath::clearTrees)
        .Field("treeWidth", &SplinePath::treeWidth)
        .Field("treeSmoothness", &SplinePath::treeSmoothness)
        .Field("clearDetails", &SplinePath::clearDetails)
        .Field("detailWidth", &SplinePath::detailWidth)
        .Field("detailSmoothness", &SplinePath::detailSmoothness)
        .Field("clearObjects", &SplinePath::clearObjects)
        .Field("objectWidth", &SplinePath::objectWidth)
        .Field("objectSmoothness", &SplinePath::objectSmoothness)
        .Field("occludeHeightMod", &SplinePath::occludeHeightMod)
        .Field("occludeHeightWidth", &SplinePath::occludeHeightWidth)
        .Field("occludeHeightSmoothness", &SplinePath::occludeHeightSmoothness)
        .Field("occludeTextureMod", &SplinePath::occludeTextureMod)
        .Field("occludeTextureWidth", &SplinePath::occludeTextureWidth)
        .Field("occludeTextureSmoothness", &SplinePath::occludeTextureSmoothness)
        .Field("splineWidthEasing", &SplinePath::splineWidthEasing)
        .Field("splineWidths", &SplinePath::splineWidths);
}

// `expand` is the growth of the whole size, half of it on each side: a box from x = 10 to 50 with
// expand 20 becomes 0 to 60. The y range is replaced, not grown. A null or empty container gives a
// default box, which IsUnsetBounds is meant to recognise.
Bounds SplinePath::ComputeBounds(const engine::SplineContainer* container, float expand) {
    if (!container || container->Count() == 0) return {};
    Bounds result;
    for (int i = 0; i < container->Count(); ++i) {
        Bounds b = container->GetWorldBounds(i);
        Vector3 lo = b.min() - Vector3(expand, expand, expand) * 0.5f;
        Vector3 hi = b.max() + Vector3(expand, expand, expand) * 0.5f;
        lo.y = -kVerticalReach;
        hi.y = kVerticalReach;
        const Bounds grown = Bounds::FromMinMax(lo, hi);
        // The first box replaces the default one; encapsulating it instead would stretch the
        // result to include the default box.
        if (i == 0) result = grown;
        else result.Encapsulate(grown);
    }
    return result;
}

Bounds SplinePath::ComputeBounds(engine::SplineContainerComponent* container, float expand) {
    return ComputeBounds(container ? &container->container() : nullptr, expand);
}

// The effects tested here overlap around the same spline, so the widest one counts and not their
// sum. With heights at width 4 and smoothness 6, splats at 5 and 3, and a largest width point of
// 2, the result is max(10, 8) + 2 + 3 = 15. An effect that is switched off adds nothing.
float SplinePath::ComputeMaxSDF() const {
    float m = modifyHeightMap ? width + smoothness : 0.0f;
    if (modifySplatMap) m = std::max(m, splatWidth + splatSmoothness);
    if (clearTrees) m = std::max(m, treeWidth + treeSmoothness);
    if (clearDetails) m = std::max(m, detailWidth + detailSmoothness);
    if (occludeHeightMod) m = std::max(m, occludeHeightWidth + occludeHeightSmoothness);
    if (occludeTextureMod) m = std::max(m, occludeTextureWidth + occludeTextureSmoothness);
    float widest = 0;
    // Takes the largest value over the width data of every spline, since one range has to serve
    // the whole field. Negative values cannot lower it, because the search starts at 0.
    for (const SplineWidthData& w : splineWidths)
        for (const engine::DataPoint<float>& p : w.widthData) widest = std::max(widest, p.value);
    return m + widest + 3.0f;
}

Bounds SplinePath::GetBounds() const {
    // The effects reach ComputeMaxSDF() from the spline on every side, so the box grows by
    // twice that in size (and by twice a desc's width boost and noise reach).
    if (!IsUnsetBounds(bounds_)) return bounds_;
    // Computed only while the cached box is unset, so a changed width shows up here only after the
    // cache is cleared, as ClearSplineRenders does.
    const float e = 2.0f * ComputeMaxSDF();
    if (multiSpline.empty()) {
        bounds_ = ComputeBounds(spline, e);
        return bounds_;
    }
    bool first = true;
    for (const SplinePathDesc& d : multiSpline) {
        if (!d.splineContainer) continue;
        // Each desc grows by its own boost: with e = 30, widthBoost 2 and amplitude 4 the size
        // grows by 30 + 4 + 4 = 38, or 19 on each side.
        const Bounds b = ComputeBounds(d.splineContainer, e + 2.0f * d.widthBoost + positionNoise.amplitude);
        if (first) bounds_ = b;
        else bounds_.Encapsulate(b);
        // Cleared only after a desc with a container, so leading empty descs do not take the place
        // of the first box. If no desc has a container, the box stays unset and the next call
        // looks again.
        first = false;
    }
    return bounds_;
}

// A list with entries replaces the single spline altogether: if all its containers are null the
// answer is false, even when `spline` is set. RenderField makes the same choice.
bool SplinePath::HasSplines() const {
    if (multiSpline.empty()) return spline != nullptr;
    return std::any_of(multiSpline.begin(), multiSpline.end(),
                       [](const SplinePathDesc& d) { return d.splineContainer != nullptr; });
}

void SplinePath::RenderField(SplineRenderer& renderer, const engine::TerrainTile& terrain) {
    engine::GpuDevice& gpu = world().gpu();
    const int res = static_cast<int>(sdfRes), steps = static_cast<int>(searchQuality);
    if (multiSpline.empty()) {
        renderer.Render(gpu, &spline->container(), terrain, &positionNoise, &widthNoise, &splineWidths,
                        &splineWidthEasing, res, ComputeMaxSDF(), steps);
        return;
    }
    // The views are rebuilt for each render so that they follow edits to the descs. This call
    // passes no noise or widths of the path itself; whatever varies per spline has to come from
    // the views.
    descViews_.clear();
    for (const SplinePathDesc& d : multiSpline) descViews_.push_back(d.View());
    renderer.Render(gpu, descViews_, terrain, res, ComputeMaxSDF(), steps);
}

// Drops the renderers of tiles that a change inside `bounds` can affect. With a range of 15, a
// change at x from 100 to 120 clears tiles that touch 85 to 135. The range comes from the current
// settings.
void SplinePath::ClearSplineRenders(const Bounds& bounds) {
    Vector3 lo = bounds.min(), hi = bounds.max();
    // A change reaches tiles up to the whole range away.
    const float grow = ComputeMaxSDF();
    lo = lo - Vector3(grow, 0, grow);
    hi = hi + Vector3(grow, 0, grow);
    lo.y = -kVerticalReach;
    hi.y = kVerticalReach;
    const Bounds region = Bounds::FromMinMax(lo, hi);
    std::erase_if(splineRenderers_, [&](const auto& entry) {
        return TerrainUtil::ComputeTerrainBounds(entry.first).Intersects(region);
    });
    // The box is cleared even when no tile was hit, because the spline or its widths may have
    // changed its extent.
    ClearCachedBounds();
}

// Can be called before every stamp, as each step is skipped once done. The shader lookup goes
// through the device, so a second path on it does not register the kernels again. Registration has
// to precede CreateMaterial, which refers to the shader by name.
void SplinePath::Initialize() {
    engine::GpuDevice& gpu = world().gpu();
    if (!gpu.FindShader(kSplinePathHeightShader)) RegisterSplinePathKernels(gpu.Shaders());
    if (!gpu.FindShader(kSdfToMaskShader)) RegisterSdfToMaskKernel(gpu.Shaders());
    if (!gpu.FindShader(kSplinePathTextureShader)) RegisterSplinePathTextureKernel(gpu.Shaders());
    if (!heightMaterial_) heightMaterial_ = gpu.CreateMaterial(kSplinePathHeightShader);
    if (!maskMaterial_) maskMaterial_ = gpu.CreateMaterial(kSdfToMaskShader);
    if (!splatMaterial_) splatMaterial_ = gpu.CreateMaterial(kSplinePathTextureShader);
}

engine::Texture2D* SplinePath::UpdateCachedTextureWeight() {
    return UpdateSplineCurveLut(cachedSplineTextureWeight, textureCurve, engine::TextureFormat::R8, "SplineTextureWeight");
}

engine::Texture2D* SplinePath::UpdateCachedTrenchCurve() {
    // The trench profile is stored as 32-bit float, so it can hold values below 0 or above 1; the
    // three weight curves use R8, which holds only 0 to 1.
    return UpdateSplineCurveLut(cachedSplineTrenchWeight, trenchCurve, engine::TextureFormat::R32F, "SplineTrenchWeight");
}

engine::Texture2D* SplinePath::UpdateCachedTreeWeight() {
    return UpdateSplineCurveLut(cachedSplineTreeWeight, treeCurve, engine::TextureFormat::R8, "SplineTreeWeight");
}

engine::Texture2D* SplinePath::UpdateCachedDetailWeight() {
    return UpdateSplineCurveLut(cachedSplineDetailWeight, detailCurve, engine::TextureFormat::R8, "SplineDetailWeight");
}

// Rewrites the masks in `od` from the distance field. The pointers in `od` are exchanged for new
// textures, so a pointer to a mask copied before this call must not be used after it.
void SplinePath::WriteMasks(engine::RenderTexture& field, OcclusionData& od) {
    engine::GpuDevice& gpu = world().gpu();
    engine::Material& m = *maskMaterial_;
    // A pass cannot read and write the same texture, so the mask is drawn into a temporary of the
    // same description, which then takes its place. The old one goes back to the pool, which means
    // masks must be temporaries of this device. The active target is restored for the caller.
    auto remask = [&](engine::RenderTexture*& mask) {
        if (!mask) return;
        engine::Texture* active = gpu.Active();
        engine::RenderTexture* next = gpu.GetTemporary(mask->Desc(), kSplineOcclusionName);
        next->SetWrap(engine::WrapMode::Clamp);
        gpu.Blit(mask, *next, m);
        gpu.ReleaseTemporary(mask);
        mask = next;
        gpu.SetActive(active);
    };
    m.SetTexture("_SplineSDF", &field);
    if (od.terrainMask && od.terrain && od.terrain->terrainData) {
        const engine::Vector3 size = od.terrain->terrainData->size;
        const float cx = size.x / static_cast<float>(od.terrainMask->Width());
        const float cz = size.z / static_cast<float>(od.terrainMask->Height());
        // Half the diagonal of one mask cell in world units: a 1000 by 1000 tile with a 500 by 500
        // mask has cells of 2 by 2, and 0.5 · √8 is about 1.41.
        m.SetFloat("_CellRadius", 0.5f * std::sqrt(cx * cx + cz * cz));
    }
    if (clearTrees || clearDetails || occludeHeightMod || occludeTextureMod) {
        // The material is reused, so keywords of an earlier call are dropped before this call's
        // options are switched on.
        m.Keywords().Assign(std::span<const std::string>{});
        if (treatAsSplineArea) m.EnableKeyword("_TREATASAREA");
        // One pass covers heights, splats, trees and details together; an effect that is off is
        // passed a width of -1 in place of its own.
        m.SetFloat("_HeightWidth", occludeHeightMod ? occludeHeightWidth : -1.0f);
        m.SetFloat("_HeightSmoothness", occludeHeightSmoothness);
        m.SetFloat("_SplatWidth", occludeTextureMod ? occludeTextureWidth : -1.0f);
        m.SetFloat("_SplatSmoothness", occludeTextureSmoothness);
        m.SetFloat("_TreeWidth", clearTrees ? treeWidth : -1.0f);
        m.SetFloat("_TreeSmoothness", treeSmoothness);
        m.SetFloat("_DetailWidth", clearDetails ? detailWidth : -1.0f);
        m.SetFloat("_DetailSmoothness", detailSmoothness);
        // Each look-up texture is built before it is bound.
        if (useTreeCurve) {
            m.EnableKeyword("_SPLINECURVETREEWEIGHT");
            m.SetTexture("_SplineTreeWeight", UpdateCachedTreeWeight());
        }
        if (useDetailCurve) {
            m.EnableKeyword("_SPLINECURVEDETAILWEIGHT");
            m.SetTexture("_SplineDetailWeight", UpdateCachedDetailWeight());
        }
        remask(od.terrainMask);
    }
    if (clearObjects) {
        // The object mask has R only; the other widths keep their values and touch nothing.
        m.DisableKeyword("_TREATASAREA");
        // The object widths borrow the height properties, so this pass has to come after the
        // terrain mask has been drawn with the real ones.
        m.SetFloat("_HeightWidth", objectWidth);
        m.SetFloat("_HeightSmoothness", objectSmoothness);
        remask(od.objectMask);
    }
}

// Returns whether heights were written to `dest`, not whether anything was done: with
// modifyHeightMap off it still updates the masks and returns false.
bool SplinePath::ApplyHeightStamp(engine::RenderTexture* source, engine::RenderTexture* dest,
                                  HeightmapData& heightmapData, OcclusionData& od) {
    SplineRenderer* renderer = GetSplineRenderer(heightmapData.terrain);
    if (!renderer || !renderer->splineSDF) return false;
    Initialize();
    if (!heightMaterial_ || !maskMaterial_) return false;
    bool wrote = false;
    // `wrote` stays false without a source or a destination, and the masks are still written
    // below.
    if (modifyHeightMap && source && dest) wrote = CarveHeights(*renderer->splineSDF, source, *dest, heightmapData);
    WriteMasks(*renderer->splineSDF, od);
    return wrote;
}

bool SplinePath::CarveHeights(engine::RenderTexture& field, engine::RenderTexture* source, engine::RenderTexture& dest,
                              HeightmapData& heightmapData) {
    engine::Material& m = *heightMaterial_;
    m.SetTexture("_SplineSDF", &field);
    m.SetFloat("_TerrainHeight", heightmapData.terrain->transform().position().y);
    m.SetFloat("_HeightMapSize", static_cast<float>(source->Width()));
    m.SetFloat("_RealHeight", heightmapData.RealHeight());
    m.SetFloat("_Width", width);
    m.SetFloat("_Smoothness", smoothness);
    m.SetFloat("_Trench", trench);
    m.SetFloat("_Blend", blend);
    m.SetFloat("_CombineBlend", blend);
    m.SetInt("_CombineMode", static_cast<int>(heightBlendMode));
    m.SetVector("_NoiseUV", NoiseUV(*heightmapData.terrain));
    std::vector<std::string> keywords;
    // The noises and the easing add their keywords to one list, each under its own prefix, so that
    // the height noise and the embankment noise do not overwrite each other's properties.
    heightNoise.PrepareMaterial(m, "_HEIGHT", "_Height", keywords);
    embankmentEasing.EnableKeyword("_FALLOFF", keywords);
    embankmentNoise.PrepareMaterial(m, "_FALLOFF", "_Falloff", keywords);
    if (useTrenchCurve) {
        keywords.emplace_back("_SPLINECURVETRENCHWEIGHT");
        m.SetTexture("_TrenchCurve", UpdateCachedTrenchCurve());
    }
    // Assign replaces the whole set, so options used by the last call and now off do not linger on
    // the shared material.
    m.Keywords().Assign(keywords);
    return world().gpu().Blit(source, dest, m);
}

bool SplinePath::ApplyTextureStamp(engine::RenderTexture* indexSrc, engine::RenderTexture* indexDest,
                                   engine::RenderTexture* weightSrc, engine::RenderTexture* weightDest,
                                   TextureData& splatmapData, OcclusionData&) {
    if (!layer || !modifySplatMap || !splatmapData.terrain || !indexSrc || !indexDest || !weightDest) return false;
    engine::TerrainTile& tile = *splatmapData.terrain;
    SplineRenderer* renderer = GetSplineRenderer(&tile);
    if (!renderer || !renderer->splineSDF) return false;
    // Layer positions can differ from tile to tile, so both indices are looked up on every call
    // and hold only for the last tile painted.
    mainChannelIndex = TerrainUtil::FindTextureChannelIndex(tile, layer);
    embankmentChannelIndex = embankmentLayer ? TerrainUtil::FindTextureChannelIndex(tile, embankmentLayer) : -1;
    // A main layer that the tile lacks ends the stamp, while a missing embankment layer only
    // leaves out the _EMBANKMENT keyword further down and the main layer is still painted.
    if (mainChannelIndex < 0) return false;
    Initialize();
    if (!splatMaterial_) return false;
    engine::Material& m = *splatMaterial_;
    std::vector<std::string> keywords;
    if (treatAsSplineArea) keywords.emplace_back("_TREATASAREA");
    m.SetFloat("_SplatWidth", splatWidth);
    m.SetFloat("_SplatSmoothness", splatSmoothness);
    m.SetFloat("_EmbankmentChannel", static_cast<float>(embankmentChannelIndex));
    // The height width and smoothness are passed along with the splat ones, so this pass also
    // knows where the carved path ends and its embankment lies.
    m.SetFloat("_HeightWidth", width);
    m.SetFloat("_HeightSmoothness", smoothness);
    m.SetFloat("_CombineBlend", blend);
    m.SetVector("_NoiseUV", NoiseUV(tile));
    // The splat noise under the names the pass lists, and under the "_Splat" prefix every
    // terrain kernel reads a noise by.
    splatNoise.SetProperties(m, {"_NoiseParams", "_NoiseParams2", "_SplatNoiseTexture", "_SplatNoiseChannel"});
    splatNoise.PrepareMaterial(m, "_SPLAT", "_Splat", keywords);
    if (embankmentChannelIndex != -1) keywords.emplace_back("_EMBANKMENT");
    m.SetTexture("_SplineSDF", renderer->splineSDF.get());
    m.SetFloat("_Channel", static_cast<float>(mainChannelIndex));
    m.SetTexture("_WeightMap", weightSrc);
    m.SetTexture("_IndexMap", indexSrc);
    m.SetFloat("_AlphaMapSize", static_cast<float>(indexSrc->Width()));
    m.SetFloat("_SplatWeight", splatWeight);
    if (useTextureCurve) {
        // The look-up texture is built before it is bound.
        keywords.emplace_back("_SPLINECURVETEXTUREWEIGHT");
        m.SetTexture("_SplineTextureWeight", UpdateCachedTextureWeight());
    }
    m.Keywords().Assign(keywords);
    // Index and weight maps are written by one draw, so each texel's layer indices and weights
    // stay matched.
    return world().gpu().Draw({indexDest, weightDest}, m, 0);
}

// Reports the layers that ApplyTextureStamp looks up on the tile. Unset ones are left out; if both
// name the same layer it is pushed twice.
void SplinePath::InqTerrainLayers(engine::TerrainTile&, TerrainLayerList& layers) {
    if (layer) layers.push_back(layer);
    if (embankmentLayer) layers.push_back(embankmentLayer);
}

void SplinePath::OnDestroy() {
    // Releases the materials before the base class cleans up. Initialize tests for null, so a
    // later call would create them again.
    heightMaterial_.reset();
    maskMaterial_.reset();
    splatMaterial_.reset();
    SplineStamp::OnDestroy();
}

}  // namespace rivlo
