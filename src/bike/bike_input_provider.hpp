#pragma once
// The player's controls for one bike: six keys and six optional on-screen hold buttons, read
// every frame and written over the bike's whole input record. It runs early in the frame so
// that the bike's own frame work already sees this frame's controls.
#include "bike/rivlo_bike_controller.hpp"
#include "bike/ui_button_rivlo.hpp"
#include "engine/input/key_code.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace rivlo {

class BikeInputProvider : public engine::Component {
public:
    static constexpr const char* kTypeName = "BikeInputProvider";
    static constexpr const char* kDescription = "Reads keys and the on-screen buttons into the bike controller's input every frame.";

    RivloBikeController* rivloBikeController = nullptr;  // the bike that receives the controls

    // "Keyboard Inputs": unassigned until a scene sets them or setDefaultInput runs.
    engine::KeyCode AccelerateKey = engine::KeyCode::None;
    engine::KeyCode ReverseKey = engine::KeyCode::None;
    engine::KeyCode HandBrakeKey = engine::KeyCode::None;
    engine::KeyCode SteeringLeftKey = engine::KeyCode::None;
    engine::KeyCode SteeringRightKey = engine::KeyCode::None;
    engine::KeyCode WheelieKey = engine::KeyCode::None;

    // "Mobile Inputs": on-screen hold buttons, each optional.
    UiButton_Rivlo* AccelerateButton = nullptr;
    UiButton_Rivlo* ReverseButton = nullptr;
    UiButton_Rivlo* HandBrakeButton = nullptr;
    UiButton_Rivlo* SteeringLeftButton = nullptr;
    UiButton_Rivlo* SteeringRightButton = nullptr;
    UiButton_Rivlo* WheelieButton = nullptr;

    // "Set Default Inputs": W, S, Space, A, D and Left Shift.
    void setDefaultInput();

    void OnFrame() override;

    static void Reflect(engine::Reflector<BikeInputProvider>& r);

private:
    void SetPlayerInput();
    float ControlValue(engine::KeyCode key, const UiButton_Rivlo* button) const;

    // This frame's controls, each 0 or 1.
    float Accelerate = 0;
    float Reverse = 0;
    float HandBrake = 0;
    float SteeringLeft = 0;
    float SteeringRight = 0;
    float Wheelie = 0;
    bool reportedMissingBike = false;
};

}  // namespace rivlo
