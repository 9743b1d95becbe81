/*
 * Picks the falloff in effect for a stamp and passes it to the stamp's material as properties and
 * keywords. PrepareMaterial comes first: it forgets the cached choice, looks for an override again
 * and sets whatever is the same for every tile. PrepareTerrain then follows for each tile with
 * that same choice and adds the spline area's field and the paint area. Both only append to the
 * keyword list, so the caller has to clear it between uses.
 */
#include "terrain/core/falloff_filter.hpp"

#include "engine/gpu/material.hpp"
#include "engine/gpu/texture_2d.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/falloff_override.hpp"
#include "terrain/core/paint_falloff_area.hpp"
#include "terrain/splines/spline_area.hpp"

namespace rivlo {

using engine::EnumEntry;
using engine::Vector4;

namespace {
constexpr EnumEntry kFilterTypes[] = {{0, "Global"},  {1, "Box"},        {2, "Range"},
                                      {3, "Texture"}, {4, "SplineArea"}, {5, "PaintMask"}};
// The enumerations below are slices of this table, so Global has to stay first and PaintMask last.
constexpr std::span<const EnumEntry> kAll(kFilterTypes);
}  // namespace

// The pointer argument only selects the overload and is not read, which lets CastEnum pass null.
std::span<const EnumEntry> EnumEntries(FalloffFilter::FilterType*) {
    return kAll;
}
std::span<const EnumEntry> EnumEntries(FalloffFilter::FilterTypeNoGlobal*) {
    return kAll.subspan(1);
}
std::span<const EnumEntry> EnumEntries(FalloffFilter::FilterTypeNoPaintMask*) {
    return kAll.first(5);
}
std::span<const EnumEntry> EnumEntries(FalloffFilter::FilterTypeNoGlobalNoPaintMask*) {
    // Skips Global and takes four entries, Box to SplineArea, which are the values 1 to 4.
    return kAll.subspan(1, 4);
}

void FalloffFilter::Reflect(engine::Reflector<FalloffFilter>& r) {
    r.Field("filterType", &FalloffFilter::filterType)
        .Field("texture", &FalloffFilter::texture)
        .Field("textureChannel", &FalloffFilter::textureChannel)
        .Field("textureParams", &FalloffFilter::textureParams)
        .Field("textureRotationScale", &FalloffFilter::textureRotationScale)
        .Field("clampTexture", &FalloffFilter::clampTexture)
        .Field("splineArea", &FalloffFilter::splineArea)
        .Field("splineAreaFalloff", &FalloffFilter::splineAreaFalloff)
        .Field("splineAreaFalloffBoost", &FalloffFilter::splineAreaFalloffBoost)
        .Field("paintArea", &FalloffFilter::paintArea)
        .Field("easing", &FalloffFilter::easing)
        .Field("noise", &FalloffFilter::noise)
        .Field("falloffRange", &FalloffFilter::falloffRange)
        .Field("paintMask", &FalloffFilter::paintMask);
}

FalloffFilter& FalloffFilter::GetUseFilter(const engine::Transform& transform) {
    // The cache is a plain pointer to this filter or into the override component, so that
    // component has to stay alive until the next PrepareMaterial.
    if (!useFilter_.filter) {
        FalloffOverride* o = transform.sceneObject().GetComponentInParent<FalloffOverride>(true);
        useFilter_.filter = o ? &o->filter : this;
    }
    return *useFilter_.filter;
}

void FalloffFilter::PrepareMaterial(engine::Material& mat, const engine::Transform& transform,
                                    std::vector<std::string>& keywords) {
    // Dropping the old choice makes an override that was added, removed or moved since the last
    // composition take effect.
    useFilter_.filter = nullptr;
    FalloffFilter& f = GetUseFilter(transform);
    // Global adds no easing, noise or type keyword. A paint area still applies, since
    // PrepareTerrain checks it separately.
    if (f.filterType == FilterType::Global) return;

    f.easing.EnableKeyword("_FALLOFF", keywords);
    f.noise.PrepareMaterial(mat, "_FALLOFF", "_Falloff", keywords);
    switch (f.filterType) {
        case FilterType::Box:
            keywords.emplace_back("_USEFALLOFF");
            mat.SetVector("_Falloff", f.falloffRange);
            break;
        case FilterType::Range:
            keywords.emplace_back("_USEFALLOFFRANGE");
            mat.SetVector("_Falloff", f.falloffRange);
            break;
        case FilterType::Texture:
            keywords.emplace_back("_USEFALLOFFTEXTURE");
            mat.SetTexture("_FalloffTexture", f.texture.get());
            mat.SetFloat("_FalloffTextureChannel", static_cast<float>(f.textureChannel));
            mat.SetVector("_FalloffTextureParams", f.textureParams);
            mat.SetVector("_FalloffTextureRotScale", f.textureRotationScale);
            mat.SetVector("_Falloff", f.falloffRange);
            // The clamp follows the stamp's own filter, also under an override.
            if (clampTexture) keywords.emplace_back("_CLAMPFALLOFFTEXTURE");
            break;
        case FilterType::PaintMask:
            // A paint mask goes through the texture falloff with fixed settings: always clamped,
            // channel 0, and the same parameters and rotation that a new filter has by default.
            // The filter's own texture settings and falloffRange are not used.
            keywords.emplace_back("_USEFALLOFFTEXTURE");
            keywords.emplace_back("_CLAMPFALLOFFTEXTURE");
            // Unpacked on first use and kept, so stamps that share an override's mask do not
            // unpack it again.
            if (!f.paintMask.texture) f.paintMask.Unpack();
            mat.SetTexture("_FalloffTexture", f.paintMask.texture.get());
            mat.SetFloat("_FalloffTextureChannel", 0);
            mat.SetVector("_FalloffTextureParams", Vector4{1, 0, 0, 0});
            mat.SetVector("_FalloffTextureRotScale", Vector4{0, 1, 0, 0});
            mat.SetVector("_Falloff", Vector4{1, 1, 0, 0});
            break;
        // Global has already returned above; it is listed so that the switch names every type.
        case FilterType::Global:
        case FilterType::SplineArea:
            break;  // the spline area's field is set per tile
    }
}

void FalloffFilter::PrepareTerrain(engine::Material& mat, engine::TerrainTile& terrain,
                                   const engine::Transform& transform,
                                   std::vector<std::string>& keywords) {
    FalloffFilter& f = GetUseFilter(transform);
    // With no area assigned, neither the keyword nor the field is set.
    if (f.filterType == FilterType::SplineArea && f.splineArea) {
        keywords.emplace_back("_USEFALLOFFSPLINEAREA");
        // A tile the area does not reach gets no field, which the kernels read as weight 0.
        mat.SetTexture("_FalloffTexture", f.splineArea->GetSDF(&terrain));
        mat.SetFloat("_FalloffAreaRange", f.splineAreaFalloff);
        mat.SetFloat("_FalloffAreaBoost", f.splineAreaFalloffBoost);
    }
    // Independent of the falloff type, so the area also combines with Global, which set nothing in
    // PrepareMaterial.
    if (f.paintArea) {
        keywords.emplace_back("_USEFALLOFFPAINTAREA");
        PaintMask& mask = f.paintArea->paintMask;
        if (!mask.texture) mask.Unpack();
        mat.SetTexture("_PaintAreaFalloffTexture", mask.texture.get());
        // Takes world positions into the paint area's own space, so moving, turning or scaling the
        // area's object moves the mask with it.
        mat.SetMatrix("_PaintAreaMatrix", f.paintArea->transform().worldToLocalMatrix());
        mat.SetFloat("_PaintAreaClamp", f.paintArea->clampOutsideOfBounds ? 1.0f : 0.0f);
        // A tile without data yields a zero size rather than a null access.
        const engine::Vector3 size =
            terrain.terrainData ? terrain.terrainData->size : engine::Vector3{};
        mat.SetVector("_TerrainSize", size);
    }
}

}  // namespace rivlo
