/*
 * Turns anchors into rectangles. The canvas lookup climbs to the root first, then resolves one
 * level at a time on the way back down, and the screen version scales that result by the canvas
 * found.
 */
#include "engine/ui/rect_transform.hpp"

#include <algorithm>

#include "engine/scene/scene_object.hpp"
#include "engine/ui/canvas.hpp"

namespace engine {

Rect RectTransform::Resolve(const Rect& parent) const {
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    Vector2 size{parent.size.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
                 parent.size.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
    // A negative sizeDelta larger than the anchors' span would otherwise turn the rectangle inside
    // out.
    size = {std::max(size.x, 0.0f), std::max(size.y, 0.0f)};
    Vector2 anchor{lerp(anchorMin.x, anchorMax.x, pivot.x),
                   lerp(anchorMin.y, anchorMax.y, pivot.y)};
    // Parent width 200 from 0, anchors 0 to 1, sizeDelta -20 and pivot 0.5 give width 180, pivot
    // at 100 and left edge at 10.
    Vector2 pivotPos{parent.min.x + parent.size.x * anchor.x + anchoredPosition.x,
                     parent.min.y + parent.size.y * anchor.y + anchoredPosition.y};
    return {{pivotPos.x - size.x * pivot.x, pivotPos.y - size.y * pivot.y}, size};
}

bool CanvasRectOf(const SceneObject& object, Rect& out, const Canvas** canvas) {
    // The outermost canvas gives the root rectangle; everything below it, nested canvases
    // included, is laid out inside its parent.
    Rect parentRect;
    const Transform* parent = object.transform().parent();
    if (parent && CanvasRectOf(parent->sceneObject(), parentRect, canvas)) {
        const RectTransform* rt = object.GetComponent<RectTransform>();
        out = rt ? rt->Resolve(parentRect) : parentRect;
        return true;
    }
    // Reached only when no ancestor has a canvas, so a canvas found here is the outermost.
    const Canvas* c = object.GetComponent<Canvas>();
    if (!c) return false;
    out = c->rect();
    if (canvas) *canvas = c;
    return true;
}

bool ScreenRectOf(const SceneObject& object, Rect& out) {
    const Canvas* canvas = nullptr;
    Rect r;
    if (!CanvasRectOf(object, r, &canvas)) return false;
    out = r.Scaled(canvas->scaleFactor());
    return true;
}

}  // namespace engine
