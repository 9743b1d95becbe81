#pragma once
// Where a UI element sits inside its parent's rectangle, in canvas units. The anchors are
// fractions of the parent rectangle; the element's pivot is placed at the anchor point plus
// anchoredPosition, and its size is the anchors' span plus sizeDelta:
//   size      = parent.size * (anchorMax - anchorMin) + sizeDelta
//   pivotPos  = parent.min + parent.size * lerp(anchorMin, anchorMax, pivot) + anchoredPosition
//   rect.min  = pivotPos - size * pivot
// The default (both anchors and the pivot at the centre) makes anchoredPosition the offset of
// the element's centre from the parent's centre and sizeDelta its size in canvas pixels.
// UI layout ignores the scene object's Transform.
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/ui/rect.hpp"

namespace engine {

class Canvas;

class RectTransform : public Component {
public:
    static constexpr const char* kTypeName = "RectTransform";
    static constexpr const char* kDescription = "A UI element's rectangle: anchors, pivot, position and size in screen units.";

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};
    Vector2 pivot{0.5f, 0.5f};

    // This element's rectangle inside a parent rectangle.
    Rect Resolve(const Rect& parent) const;

    static void Reflect(Reflector<RectTransform>& r) {
        r.Field("anchorMin", &RectTransform::anchorMin)
            .Field("anchorMax", &RectTransform::anchorMax)
            .Field("anchoredPosition", &RectTransform::anchoredPosition)
            .Field("sizeDelta", &RectTransform::sizeDelta)
            .Field("pivot", &RectTransform::pivot);
    }
};

// The rectangle of a UI object in canvas units, through its ancestors up to the nearest
// canvas (an object without a RectTransform fills its parent's rectangle). False when the
// object is not under a canvas.
bool CanvasRectOf(const SceneObject& object, Rect& out, const Canvas** canvas = nullptr);
// The same rectangle in screen pixels.
bool ScreenRectOf(const SceneObject& object, Rect& out);

}  // namespace engine
