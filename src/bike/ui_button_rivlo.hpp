#pragma once
// An on-screen hold button: pressed from the pointer going down on it until that pointer is
// released, wherever the release happens. Used for the riding controls and the camera switch.
#include "engine/input/pointer_handler.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/event_list.hpp"
#include "engine/scene/type_info.hpp"

namespace rivlo {

class UiButton_Rivlo : public engine::Component, public engine::PointerHandler {
public:
    static constexpr const char* kTypeName = "UiButton_Rivlo";
    static constexpr const char* kDescription = "An on-screen hold button: pressed from pointer down until pointer up.";

    bool isPressed = false;
    engine::EventList onButtonDown;
    engine::EventList onButtonUp;

    void OnPointerDown(const engine::PointerEvent& event) override;
    void OnPointerUp(const engine::PointerEvent& event) override;

    static void Reflect(engine::Reflector<UiButton_Rivlo>& r) {
        r.Field("isPressed", &UiButton_Rivlo::isPressed)
            .Field("onButtonDown", &UiButton_Rivlo::onButtonDown)
            .Field("onButtonUp", &UiButton_Rivlo::onButtonUp);
    }
};

}  // namespace rivlo
