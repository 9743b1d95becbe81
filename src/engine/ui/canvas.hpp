#pragma once
// The root of a screen-space UI. Its descendants are the UI elements, laid out in canvas units
// (the reference resolution's pixels) and drawn in hierarchy order, later ones on top; canvases
// with a higher sortingOrder are drawn above lower ones. The canvas scales to the screen by
// blending the width and height ratios geometrically: matchWidthOrHeight 0 keeps the reference
// width across the screen, 1 keeps the reference height. A canvas inside another canvas is a
// plain container of the outer one.
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/ui/rect.hpp"

namespace engine {

class Canvas : public Component {
public:
    static constexpr const char* kTypeName = "Canvas";
    static constexpr const char* kDescription = "Root of a UI: lays out its rect transforms on the screen and receives pointer events.";

    Vector2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    // The screen size in pixels: this canvas's own when set, else the world's UiScreen size,
    // else the reference resolution.
    void SetScreenSize(Vector2 pixels) { screenSize_ = pixels; }
    Vector2 screenSize() const;
    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // The whole canvas in canvas units, origin bottom-left.
    Rect rect() const;

    static void Reflect(Reflector<Canvas>& r) {
        r.Field("referenceResolution", &Canvas::referenceResolution)
            .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
            .Field("sortingOrder", &Canvas::sortingOrder)
            .State("screenSize", &Canvas::screenSize_);
    }

private:
    Vector2 screenSize_;
};

}  // namespace engine
