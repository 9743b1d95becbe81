#include "terrain/splines/spline_path.hpp"

#include <algorithm>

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
#include "terrain/splines/spline_sdf_to_mask.hpp"
#include "terrain/core/occlusion_data.hpp"

namespace rivlo {

using engine::Bounds;
using engine::Vector3;

namespace {
constexpr float kVerticalReach = 100000;
}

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
        if (i == 0) result = grown;
        else result.Encapsulate(grown);
    }
    return result;
}

Bounds SplinePath::ComputeBounds(engine::SplineContainerComponent* container, float expand) {
    return ComputeBounds(container ? &container->container() : nullptr, expand);
}

float SplinePath::ComputeMaxSDF() const {
    float m = modifyHeightMap ? width + smoothness : 0.0f;
    if (modifySplatMap) m = std::max(m, splatWidth + splatSmoothness);
    if (clearTrees) m = std::max(m, treeWidth + treeSmoothness);
    if (clearDetails) m = std::max(m, detailWidth + detailSmoothness);
    if (occludeHeightMod) m = std::max(m, occludeHeightWidth + occludeHeightSmoothness);
    if (occludeTextureMod) m = std::max(m, occludeTextureWidth + occludeTextureSmoothness);
    float widest = 0;
    for (const SplineWidthData& w : splineWidths)
        for (const engine::DataPoint<float>& p : w.widthData) widest = std::max(widest, p.value);
    return m + widest + 3.0f;
}

Bounds SplinePath::GetBounds() const {
    // The effects reach ComputeMaxSDF() from the spline on every side, so the box grows by
    // twice that in size.
    if (IsUnsetBounds(bounds_)) bounds_ = ComputeBounds(spline, 2.0f * ComputeMaxSDF());
    return bounds_;
}

SplineRenderer* SplinePath::GetSplineRenderer(engine::TerrainTile* terrain) {
    if (!terrain || !terrain->terrainData || !spline) return nullptr;
    auto render = [&](SplineRenderer& r) {
        r.Render(world().gpu(), &spline->container(), *terrain, &positionNoise, &widthNoise, &splineWidths,
                 &splineWidthEasing, static_cast<int>(sdfRes), ComputeMaxSDF(), static_cast<int>(searchQuality));
    };
    for (auto& [tile, renderer] : splineRenderers_) {
        if (tile != terrain) continue;
        if (renderer->lastMaxSDF < ComputeMaxSDF()) render(*renderer);
        return renderer.get();
    }
    if (!TerrainUtil::ComputeTerrainBounds(terrain).Intersects(GetBounds())) return nullptr;
    auto renderer = std::make_unique<SplineRenderer>();
    bounds_ = {};
    render(*renderer);
    splineRenderers_.emplace_back(terrain, std::move(renderer));
    return splineRenderers_.back().second.get();
}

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
    ClearCachedBounds();
}

void SplinePath::ClearSplineRenders() {
    splineRenderers_.clear();
    ClearCachedBounds();
}

void SplinePath::UpdateSplineSDFs() {
    ClearSplineRenders();
    Geoloom* composer = Geoloom::instance(world());
    if (!composer) return;
    composer->SyncTerrainList();
    for (engine::TerrainTile* tile : composer->terrains()) GetSplineRenderer(tile);
}

void SplinePath::Initialize() {
    engine::GpuDevice& gpu = world().gpu();
    if (!gpu.FindShader(kSplinePathHeightShader)) RegisterSplinePathKernels(gpu.Shaders());
    if (!gpu.FindShader(kSdfToMaskShader)) RegisterSdfToMaskKernel(gpu.Shaders());
    if (!heightMaterial_) heightMaterial_ = gpu.CreateMaterial(kSplinePathHeightShader);
    if (!maskMaterial_) maskMaterial_ = gpu.CreateMaterial(kSdfToMaskShader);
}

engine::Texture2D* SplinePath::UpdateCachedTrenchCurve() {
    return UpdateSplineCurveLut(cachedSplineTrenchWeight, trenchCurve, engine::TextureFormat::R32F, "SplineTrenchWeight");
}

engine::Texture2D* SplinePath::UpdateCachedTreeWeight() {
    return UpdateSplineCurveLut(cachedSplineTreeWeight, treeCurve, engine::TextureFormat::R8, "SplineTreeWeight");
}

engine::Texture2D* SplinePath::UpdateCachedDetailWeight() {
    return UpdateSplineCurveLut(cachedSplineDetailWeight, detailCurve, engine::TextureFormat::R8, "SplineDetailWeight");
}

void SplinePath::WriteMasks(engine::RenderTexture& field, OcclusionData& od) {
    engine::GpuDevice& gpu = world().gpu();
    engine::Material& m = *maskMaterial_;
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
    if (clearTrees || clearDetails || occludeHeightMod || occludeTextureMod) {
        m.Keywords().Assign(std::span<const std::string>{});
        if (treatAsSplineArea) m.EnableKeyword("_TREATASAREA");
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
        m.SetFloat("_HeightWidth", objectWidth);
        m.SetFloat("_HeightSmoothness", objectSmoothness);
        remask(od.objectMask);
    }
}

bool SplinePath::ApplyHeightStamp(engine::RenderTexture* source, engine::RenderTexture* dest,
                                  HeightmapData& heightmapData, OcclusionData& od) {
    SplineRenderer* renderer = GetSplineRenderer(heightmapData.terrain);
    if (!renderer || !renderer->splineSDF) return false;
    Initialize();
    if (!heightMaterial_ || !maskMaterial_) return false;
    bool wrote = false;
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
    std::vector<std::string> keywords;
    embankmentEasing.EnableKeyword("_FALLOFF", keywords);
    if (useTrenchCurve) {
        keywords.emplace_back("_SPLINECURVETRENCHWEIGHT");
        m.SetTexture("_TrenchCurve", UpdateCachedTrenchCurve());
    }
    m.Keywords().Assign(keywords);
    return world().gpu().Blit(source, dest, m);
}

void SplinePath::OnEnable() {
    // The spline first: the base hook invalidates the composer over GetBounds().
    if (!spline) spline = sceneObject().GetComponent<engine::SplineContainerComponent>();
    ClearCachedBounds();
    Stamp::OnEnable();
}

void SplinePath::OnDisable() {
    Stamp::OnDisable();
    ClearSplineRenders();
}

void SplinePath::OnDestroy() {
    heightMaterial_.reset();
    maskMaterial_.reset();
    ClearSplineRenders();
    Stamp::OnDestroy();
}

}  // namespace rivlo
