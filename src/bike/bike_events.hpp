#pragma once
// What a bike announces: leaving the ground, landing, and a gear change that interrupts drive.
#include "engine/scene/event_list.hpp"
#include "engine/scene/type_info.hpp"

namespace rivlo {

struct BikeEvents {
    static constexpr const char* kTypeName = "BikeEvents";

    engine::EventList OnTakeOff;
    engine::EventList OnGrounded;
    engine::EventList OnGearChange;

    static void Reflect(engine::Reflector<BikeEvents>& r) {
        r.Field("OnTakeOff", &BikeEvents::OnTakeOff)
            .Field("OnGrounded", &BikeEvents::OnGrounded)
            .Field("OnGearChange", &BikeEvents::OnGearChange);
    }
};

}  // namespace rivlo
