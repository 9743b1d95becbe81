#pragma once
// The base of every stamp: a component below the composer that is also a modifier. Enabling or
// disabling a stamp invalidates the composer over the stamp's bounds (moving one does not).
// Stamps answer the unbounded box unless they know better, and those that decide where they
// act answer their filter set.
#include <cstdint>

#include "engine/core/bounds.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"
#include "terrain/core/keyword_builder.hpp"
#include "terrain/core/modifier.hpp"

namespace engine {
class TerrainTile;
}

namespace rivlo {

struct FilterSet;

class Stamp : public engine::Component, public virtual IModifier {
public:
    using KeywordBuilder = rivlo::KeywordBuilder;

    // Tile width (metres) at which a stamp's sizes apply unscaled.
    static constexpr float terrainReferenceSize = 1000;

    KeywordBuilder keywordBuilder;
    std::int32_t stampVersion = 0;

    // Adds the base's serialized fields to a stamp type's description.
    template <typename T>
    static void ReflectStamp(engine::Reflector<T>& r) {
        r.Field("stampVersion", &Stamp::stampVersion);
    }

    // Removes the stamp from a built world (deferred destruction of the component).
    void StripInBuild() override;
    // The object is active in the hierarchy and the component enabled.
    bool IsEnabled() const override;
    // The unbounded box.
    engine::Bounds GetBounds() const override;
    virtual FilterSet* GetFilterSet() { return nullptr; }
    // Stamps that cache their bounds forget them here; the base caches nothing.
    void ClearCachedBounds() {}

    // The tile's width over terrainReferenceSize; 1 without a tile or data.
    static float GetTerrainScalingFactor(const engine::TerrainTile* t);

    // The transform's change count when the stamp was last enabled: changes after it are moves
    // the composer has not seen.
    std::uint64_t seenTransformChange() const { return seenTransformChange_; }

    // Derived stamps that override these call the base first.
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override {}

protected:
    // Invalidates the composer of this world, if there is one, over GetBounds() for everything.
    void InvalidateComposer();

private:
    std::uint64_t seenTransformChange_ = 0;
};

}  // namespace rivlo
