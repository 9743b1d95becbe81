#pragma once
// Wheel sizes and the wheel angles that lengthen the ground rays.
#include "engine/scene/type_info.hpp"

namespace rivlo {

struct BikeGeometry {
    static constexpr const char* kTypeName = "BikeGeometry";

    float FrontWheelRadius = 0.5f;  // metres
    float FrontWheelWidth = 0.5f;   // metres; not used by the dynamics
    float RearWheelRadius = 0.5f;  // metres; also the height of the tyre smoke above the rear wheel
    float RearWheelWidth = 0.5f;   // metres; becomes the skidmark width
    float FrontWheelAngle =
        15;                    // degrees, 0 ... below 90; lengthens the front ray, weights the snap
    float RearWheelAngle = 0;  // degrees, 0 ... below 90; the same for the rear wheel

    static void Reflect(engine::Reflector<BikeGeometry>& r) {
        r.Field("FrontWheelRadius", &BikeGeometry::FrontWheelRadius)
            .Field("FrontWheelWidth", &BikeGeometry::FrontWheelWidth)
            .Field("RearWheelRadius", &BikeGeometry::RearWheelRadius)
            .Field("RearWheelWidth", &BikeGeometry::RearWheelWidth)
            .Field("FrontWheelAngle", &BikeGeometry::FrontWheelAngle)
            .Field("RearWheelAngle", &BikeGeometry::RearWheelAngle);
    }
};

}  // namespace rivlo
