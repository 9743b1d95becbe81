#pragma once
// The shape of a blend ramp (a falloff edge, a spline's width profile), handed to shaders as
// one keyword: key + "SMOOTHSTEP", "EASEIN", "EASEOUT" or "EASEINOUT"; a linear ramp has none.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/field_type.hpp"
#include "engine/scene/type_info.hpp"

namespace rivlo {

enum class BlendShape { Linear = 0, Smoothstep = 1, EaseIn = 2, EaseOut = 3, EaseInOut = 4 };
std::span<const engine::EnumEntry> EnumEntries(BlendShape*);

struct Easing {
    static constexpr const char* kTypeName = "Easing";

    BlendShape blend = BlendShape::Linear;

    static void Reflect(engine::Reflector<Easing>& r) { r.Field("blend", &Easing::blend); }

    // key + the shape's suffix, or empty for Linear.
    std::string Keyword(std::string_view key) const;
    void EnableKeyword(std::string_view key, std::vector<std::string>& keywords) const;
};

}  // namespace rivlo
