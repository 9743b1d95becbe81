/*
 * Works out the canvas size in units from the screen size and a blended scale.
 */
#include "engine/ui/canvas.hpp"

#include <cmath>

#include "engine/core/mathf.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/ui_screen.hpp"

namespace engine {

Vector2 Canvas::screenSize() const {
    if (screenSize_.x > 0 && screenSize_.y > 0) return screenSize_;
    if (const UiScreen* screen = world().findSystem<UiScreen>();
        screen && screen->size.x > 0 && screen->size.y > 0)
        return screen->size;
    return referenceResolution;
}

float Canvas::scaleFactor() const {
    Vector2 screen = screenSize();
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    float w = std::log2(screen.x / referenceResolution.x);
    float h = std::log2(screen.y / referenceResolution.y);
    // Averaging logarithms makes opposite ratios cancel: twice the width and half the height give
    // 1 and -1, so a match of 0.5 yields scale 1.
    float s = std::exp2(mathf::LerpUnclamped(w, h, mathf::Clamp01(matchWidthOrHeight)));
    // A zero screen side can give 0, infinity or NaN here.
    return s > 0 && std::isfinite(s) ? s : 1.0f;
}

Rect Canvas::rect() const {
    return {{0, 0}, screenSize() / scaleFactor()};
}

}  // namespace engine
