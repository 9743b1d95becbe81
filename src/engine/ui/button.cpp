/*
 * Picks the button's image and raises its click event.
 */
#include "engine/ui/button.hpp"

#include "engine/scene/scene_object.hpp"
#include "engine/ui/image.hpp"

namespace engine {

Image* Button::image() const {
    return targetGraphic ? targetGraphic : GetComponent<Image>();
}

void Button::Press() {
    // Checked here so that script calls are gated like pointer clicks.
    if (!interactable || !isActiveAndEnabled()) return;
    onClick.Invoke();
}

}  // namespace engine
