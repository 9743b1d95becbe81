/*
 * Turns six held controls into values of 0 or 1 once per frame. The values go into the component's
 * own fields first and are then copied into the assigned bike's bikeInput, so the fields stay
 * current even without a bike, and whatever bikeInput held before is replaced.
 */
#include "bike/bike_input_provider.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/scene/scene_object.hpp"

namespace rivlo {

using engine::KeyCode;

// Overwrites all six keys, including any the scene has set; the on-screen buttons and the bike
// reference keep their values.
void BikeInputProvider::setDefaultInput() {
    AccelerateKey = KeyCode::W;
    ReverseKey = KeyCode::S;
    HandBrakeKey = KeyCode::Space;
    SteeringLeftKey = KeyCode::A;
    SteeringRightKey = KeyCode::D;
    WheelieKey = KeyCode::LeftShift;
}

void BikeInputProvider::OnFrame() {
    SetPlayerInput();
}

// Key and button are alternatives: holding both still gives 1, and a null button simply leaves the
// decision to the key.
float BikeInputProvider::ControlValue(KeyCode key, const UiButton_Rivlo* button) const {
    // Held, not just pressed this frame; an unassigned key is never held.
    bool held = input().GetKey(key) || (button != nullptr && button->isPressed);
    return held ? 1.0f : 0.0f;
}

// Samples all controls before looking at the bike, so a missing bike stops only the copy at the
// end.
void BikeInputProvider::SetPlayerInput() {
    Accelerate = ControlValue(AccelerateKey, AccelerateButton);
    Reverse = ControlValue(ReverseKey, ReverseButton);
    HandBrake = ControlValue(HandBrakeKey, HandBrakeButton);
    SteeringLeft = ControlValue(SteeringLeftKey, SteeringLeftButton);
    SteeringRight = ControlValue(SteeringRightKey, SteeringRightButton);
    Wheelie = ControlValue(WheelieKey, WheelieButton);

    if (rivloBikeController == nullptr) {
        // Play goes on without a bike to drive; say so once rather than every frame.
        if (!reportedMissingBike)
            log().Error("BikeInputProvider on " + sceneObject().path() +
                        ": no RivloBikeController assigned");
        // Nothing clears this flag again, so a bike that is assigned and later removed brings no
        // second message.
        reportedMissingBike = true;
        return;
    }
    // All six values are written, zeros included; that is how a released control reaches the bike.
    BikeInput& out = rivloBikeController->bikeInput;
    out.Accelerate = Accelerate;
    out.Reverse = Reverse;
    out.HandBrake = HandBrake;
    out.SteeringLeft = SteeringLeft;
    out.SteeringRight = SteeringRight;
    out.Wheelie = Wheelie;
}

void BikeInputProvider::Reflect(engine::Reflector<BikeInputProvider>& r) {
    using P = BikeInputProvider;
    // The sampled values are registered as State, apart from the assignable references and keys,
    // which are Fields.
    r.Field("rivloBikeController", &P::rivloBikeController)
        .Field("AccelerateKey", &P::AccelerateKey)
        .Field("ReverseKey", &P::ReverseKey)
        .Field("HandBrakeKey", &P::HandBrakeKey)
        .Field("SteeringLeftKey", &P::SteeringLeftKey)
        .Field("SteeringRightKey", &P::SteeringRightKey)
        .Field("WheelieKey", &P::WheelieKey)
        .Field("AccelerateButton", &P::AccelerateButton)
        .Field("ReverseButton", &P::ReverseButton)
        .Field("HandBrakeButton", &P::HandBrakeButton)
        .Field("SteeringLeftButton", &P::SteeringLeftButton)
        .Field("SteeringRightButton", &P::SteeringRightButton)
        .Field("WheelieButton", &P::WheelieButton)
        .State("Accelerate", &P::Accelerate)
        .State("Reverse", &P::Reverse)
        .State("HandBrake", &P::HandBrake)
        .State("SteeringLeft", &P::SteeringLeft)
        .State("SteeringRight", &P::SteeringRight)
        .State("Wheelie", &P::Wheelie)
        .Operation("setDefaultInput", &P::setDefaultInput)
        .ExecutionOrder(-100);
}

}  // namespace rivlo
