#pragma once
// A push button: a click (press and release on the button) raises onClick while the button is
// interactable. Its look is the Image named as targetGraphic, or the Image on its own object.
#include "engine/input/pointer_handler.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/event_list.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/ui/image.hpp"

namespace engine {

class Button : public Component, public PointerHandler {
public:
    static constexpr const char* kTypeName = "Button";
    static constexpr const char* kDescription = "A UI button that raises onClick when pressed and released over it.";

    bool interactable = true;
    Image* targetGraphic = nullptr;
    EventList onClick;

    Image* image() const;
    // What a click does; also callable from scene events and scripts.
    void Press();

    void OnPointerClick(const PointerEvent&) override { Press(); }

    static void Reflect(Reflector<Button>& r) {
        r.Field("interactable", &Button::interactable)
            .Field("targetGraphic", &Button::targetGraphic)
            .Field("onClick", &Button::onClick)
            .Operation("Press", &Button::Press);
    }
};

}  // namespace engine
