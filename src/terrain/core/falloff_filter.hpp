#pragma once
// The edge of a stamp: where inside its footprint it acts fully, where it fades and how. A
// falloff is a box or radial ramp, a texture, a spline area's distance field or a hand-painted
// mask, optionally multiplied by a paint area. A FalloffOverride higher in the hierarchy
// replaces the falloff of every stamp below it.
//
// The filter hands the stamp's material its properties and keywords in two steps: once per
// stamp (PrepareMaterial) and once per tile (PrepareTerrain, which reuses the filter chosen by
// the first step).
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/vector.hpp"
#include "engine/scene/field_type.hpp"
#include "engine/scene/type_info.hpp"
#include "terrain/core/easing.hpp"
#include "terrain/core/noise.hpp"
#include "terrain/core/paint_mask.hpp"

namespace engine {
class Material;
class TerrainTile;
class Transform;
class Texture2D;
}  // namespace engine

namespace rivlo {

class SplineArea;
class PaintFalloffArea;

struct FalloffFilter {
    static constexpr const char* kTypeName = "FalloffFilter";

    enum class FilterType {
        Global = 0,
        Box = 1,
        Range = 2,
        Texture = 3,
        SplineArea = 4,
        PaintMask = 5
    };
    // The same values, for menus that leave some out.
    enum class FilterTypeNoGlobal {
        Box = 1,
        Range = 2,
        Texture = 3,
        SplineArea = 4,
        PaintMask = 5
    };
    enum class FilterTypeNoPaintMask {
        Global = 0,
        Box = 1,
        Range = 2,
        Texture = 3,
        SplineArea = 4
    };
    enum class FilterTypeNoGlobalNoPaintMask { Box = 1, Range = 2, Texture = 3, SplineArea = 4 };
    using PaintMask = rivlo::PaintMask;

    FilterType filterType = FilterType::Global;
    std::shared_ptr<engine::Texture2D> texture;  // Texture falloff
    TextureChannel textureChannel = TextureChannel::R;
    engine::Vector2 textureParams{1, 0};
    engine::Vector4 textureRotationScale{0, 1, 0, 0};
    bool clampTexture = false;         // zero outside the texture
    SplineArea* splineArea = nullptr;  // SplineArea falloff
    float splineAreaFalloff = 0;
    float splineAreaFalloffBoost = 0;
    PaintFalloffArea* paintArea = nullptr;  // multiplies any falloff
    Easing easing;
    Noise noise;
    engine::Vector2 falloffRange{0.8f, 1};  // where the ramp starts and ends, 0 … 1
    PaintMask paintMask;                    // PaintMask falloff

    static void Reflect(engine::Reflector<FalloffFilter>& r);

    // Per-stamp set-up: chooses the filter in effect, then its keywords (easing, noise, type)
    // and properties.
    void PrepareMaterial(engine::Material& mat, const engine::Transform& transform,
                         std::vector<std::string>& keywords);
    // Per-tile set-up: the spline area's field for this tile and the paint area.
    void PrepareTerrain(engine::Material& mat, engine::TerrainTile& terrain,
                        const engine::Transform& transform, std::vector<std::string>& keywords);
    // The filter in effect for a stamp at `transform`: the nearest FalloffOverride's on its
    // object or above (enabled or not), else this one. Cached until the next PrepareMaterial.
    FalloffFilter& GetUseFilter(const engine::Transform& transform);
    const FalloffFilter* useFilter() const { return useFilter_.filter; }

    // Converts between the falloff-type enumerations by value name; `fallback` when the target
    // has no value of that name.
    template <typename To, typename From>
    static To CastEnum(From source, To fallback);

private:
    // The cached choice; a copy of the filter chooses afresh.
    struct CachedChoice {
        FalloffFilter* filter = nullptr;
        CachedChoice() = default;
        CachedChoice(const CachedChoice&) {}
        CachedChoice& operator=(const CachedChoice&) {
            filter = nullptr;
            return *this;
        }
    };
    CachedChoice useFilter_;  // not serialized
};

std::span<const engine::EnumEntry> EnumEntries(FalloffFilter::FilterType*);
std::span<const engine::EnumEntry> EnumEntries(FalloffFilter::FilterTypeNoGlobal*);
std::span<const engine::EnumEntry> EnumEntries(FalloffFilter::FilterTypeNoPaintMask*);
std::span<const engine::EnumEntry> EnumEntries(FalloffFilter::FilterTypeNoGlobalNoPaintMask*);

template <typename To, typename From>
To FalloffFilter::CastEnum(From source, To fallback) {
    std::string_view name;
    for (const engine::EnumEntry& e : EnumEntries(static_cast<From*>(nullptr)))
        if (e.value == static_cast<int>(source)) name = e.name;
    if (name.empty()) return fallback;
    for (const engine::EnumEntry& e : EnumEntries(static_cast<To*>(nullptr)))
        if (name == e.name) return static_cast<To>(e.value);
    return fallback;
}

}  // namespace rivlo
