#pragma once
// The six controls of a bike for one frame. Any value above 0 counts as pressed.
#include "engine/scene/type_info.hpp"

namespace rivlo {

struct BikeInput {
    static constexpr const char* kTypeName = "BikeInput";

    float Accelerate = 0;
    float Reverse = 0;
    float HandBrake = 0;
    float SteeringLeft = 0;
    float SteeringRight = 0;
    float Wheelie = 0;

    static void Reflect(engine::Reflector<BikeInput>& r) {
        r.Field("Accelerate", &BikeInput::Accelerate)
            .Field("Reverse", &BikeInput::Reverse)
            .Field("HandBrake", &BikeInput::HandBrake)
            .Field("SteeringLeft", &BikeInput::SteeringLeft)
            .Field("SteeringRight", &BikeInput::SteeringRight)
            .Field("Wheelie", &BikeInput::Wheelie);
    }
};

}  // namespace rivlo
