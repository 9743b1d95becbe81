/*
 * Supplies the helpers that height stamps call around their blits. One lets a falloff area replace
 * a stamp's bounds, one places a tile in noise space, and two deal with the remap curve, which is
 * baked into a small texture that the kernels can sample. The last registers the kernels in a
 * device and has to run before materials are created from them.
 */
#include "terrain/core/height_stamp_common.hpp"

#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/falloff_filter.hpp"
#include "terrain/core/falloff_override.hpp"
#include "terrain/core/height_area_effect_kernel.hpp"
#include "terrain/core/height_stamp_kernel.hpp"
#include "terrain/core/mesh_stamp_kernel.hpp"
#include "terrain/core/paint_falloff_area.hpp"
#include "terrain/splines/spline_area.hpp"

namespace rivlo {

std::optional<engine::Bounds> FalloffDecidedBounds(const FalloffFilter& own, const engine::Transform& transform) {
    const FalloffFilter* f = &own;
    // Only an enabled override counts here; the falloff set-up itself takes any.
    if (const FalloffOverride* o = transform.sceneObject().GetComponentInParent<FalloffOverride>(true); o && o->enabled())
        f = &o->filter;
    // The two areas belong to different filter types: a spline area counts only under SplineArea,
    // a paint area only under Global. A SplineArea falloff without an area yields nothing, so the
    // caller falls back to its own footprint.
    if (f->filterType != FalloffFilter::FilterType::Global) {
        if (f->filterType == FalloffFilter::FilterType::SplineArea && f->splineArea) return f->splineArea->GetBounds();
        return std::nullopt;
    }
    if (f->paintArea && f->paintArea->clampOutsideOfBounds) return f->paintArea->GetBounds();
    return std::nullopt;
}

engine::Vector4 NoiseUvOf(engine::TerrainTile& tile, float density) {
    const engine::Vector3 size = tile.terrainData->size;
    const engine::Vector3 origin = tile.world().gpu().Globals().GetMatrix("_GlobalOriginMTX").GetPosition();
    const engine::Vector3 corner = tile.GetPosition();
    // Coordinates are counted in tiles: with an origin of 0 and a size of 1000, a corner at 2000
    // gives 2 and the next tile 3, so the noise runs on across the edge they share.
    return {(corner.x + origin.x) / size.x, (corner.z + origin.z) / size.z, density, 0};
}

std::unique_ptr<engine::Texture2D> BakeRemapCurve(const engine::Curve& curve) {
    auto t = std::make_unique<engine::Texture2D>(
        engine::TextureDesc{kRemapCurveWidth, 1, engine::TextureFormat::R16, false, false, false}, "RemapCurve");
    // The index is divided by the width, not by the width less one, so the last texel holds the
    // curve at 255/256 and the value at exactly 1 is not stored. Lookups beyond that point clamp
    // to the last texel.
    for (int i = 0; i < kRemapCurveWidth; ++i)
        t->Store(i, 0, {curve.Evaluate(static_cast<float>(i) / static_cast<float>(kRemapCurveWidth)), 0, 0, 1});
    t->SetWrap(engine::WrapMode::Clamp);
    t->SetFilter(engine::FilterMode::Bilinear);
    t->Apply(false);
    return t;
}

engine::Curve LinearCurve() {
    return engine::Curve({{0, 0, 1, 1}, {1, 1, 1, 1}});
}

// Each shader is looked up first, so calling this for every stamp registers a kernel at most once
// per device.
void EnsureHeightKernels(engine::GpuDevice& gpu) {
    if (!gpu.FindShader(kHeightmapStampShader)) RegisterHeightStampKernel(gpu.Shaders());
    if (!gpu.FindShader(kHeightAreaEffectShader)) RegisterHeightAreaEffectKernel(gpu.Shaders());
    if (!gpu.FindShader(kMeshStampShader)) RegisterMeshStampKernel(gpu.Shaders());
}

}  // namespace rivlo
