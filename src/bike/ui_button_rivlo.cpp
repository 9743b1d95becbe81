/*
 * Turns pointer events into a held state, setting isPressed before Invoke so that listeners read
 * the new value.
 */
#include "bike/ui_button_rivlo.hpp"

namespace rivlo {

void UiButton_Rivlo::OnPointerDown(const engine::PointerEvent& /*event*/) {
    isPressed = true;
    onButtonDown.Invoke();
}

void UiButton_Rivlo::OnPointerUp(const engine::PointerEvent& /*event*/) {
    isPressed = false;
    onButtonUp.Invoke();
}

}  // namespace rivlo
