#pragma once
// Spring and damper of the suspension, applied as accelerations (mass does not scale them).
#include "engine/scene/type_info.hpp"

namespace rivlo {

struct BikeSuspension {
    static constexpr const char* kTypeName = "BikeSuspension";

    float SpringForce = 100;         // acceleration per unit of compression, m/s^2
    float DamperForce = 10;          // per second, times the speed along the suspension direction
    float groundStickFactor = 0.2f;  // share of the compression the spring does not push back
    float MaxCompression = 0.5f;     // 0 ... 1; beyond it the body is lifted out of the ground once

    static void Reflect(engine::Reflector<BikeSuspension>& r) {
        r.Field("SpringForce", &BikeSuspension::SpringForce)
            .Field("DamperForce", &BikeSuspension::DamperForce)
            .Field("groundStickFactor", &BikeSuspension::groundStickFactor)
            .Field("MaxCompression", &BikeSuspension::MaxCompression);
    }
};

}  // namespace rivlo
