#pragma once
// Gives every stamp below it in the hierarchy (and a stamp on the same object) this falloff
// instead of its own. It counts whether enabled or not; only the stamps' bounds ignore a
// disabled override.
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"
#include "terrain/core/falloff_filter.hpp"

namespace rivlo {

class FalloffOverride : public engine::Component {
public:
    static constexpr const char* kTypeName = "FalloffOverride";
    static constexpr const char* kDescription = "Replaces the falloff of every stamp below it with its own.";

    FalloffFilter filter;

    static void Reflect(engine::Reflector<FalloffOverride>& r) {
        r.Field("filter", &FalloffOverride::filter);
    }
};

}  // namespace rivlo
