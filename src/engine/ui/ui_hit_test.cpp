/*
 * Finds the object that should receive a pointer at a screen point. Live outermost canvases are
 * tried from the top down. In each, Visit finds the top-most element that catches the point, and
 * the search climbs from there to the nearest object with an enabled handler.
 */
#include "engine/ui/ui_hit_test.hpp"

#include <algorithm>
#include <vector>

#include "engine/input/pointer_handler.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

namespace {

bool HasHandler(const SceneObject& o) {
    for (const auto& c : o.components())
        if (c->isActiveAndEnabled() && dynamic_cast<const PointerHandler*>(c.get())) return true;
    return false;
}

bool CatchesPointer(const SceneObject& o) {
    for (const auto& c : o.components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->raycastTarget) return true;
        if (dynamic_cast<const PointerHandler*>(c.get())) return true;
    }
    return false;
}

// Depth-first in drawing order; the last element hit is the top-most one.
void Visit(SceneObject& o, const Rect& parentRect, Vector2 point, bool isCanvasRoot,
           SceneObject*& top) {
    if (!o.activeInHierarchy() || o.destroyed()) return;
    // A disabled nested canvas takes its whole subtree out of the test.
    if (const Canvas* nested = o.GetComponent<Canvas>(); nested && !nested->isActiveAndEnabled())
        return;
    Rect r = parentRect;
    // The root keeps the full canvas rectangle, so a RectTransform on it has no effect.
    if (!isCanvasRoot)
        if (const RectTransform* rt = o.GetComponent<RectTransform>()) r = rt->Resolve(parentRect);
    if (r.Contains(point) && CatchesPointer(o)) top = &o;
    // Children are tried even when the point misses the parent, as they may reach outside it.
    for (Transform* child : o.transform().children()) {
        Visit(child->sceneObject(), r, point, false, top);
    }
}

}  // namespace

SceneObject* UiElementAt(const World& world, Vector2 screenPoint) {
    // Outermost live canvases, in hierarchy order.
    std::vector<Canvas*> canvases;
    world.ForEachObject(
        [&](SceneObject& o) {
            Canvas* c = o.GetComponent<Canvas>();
            if (!c || !c->isActiveAndEnabled()) return;
            for (Transform* p = o.transform().parent(); p; p = p->parent())
                if (p->sceneObject().GetComponent<Canvas>()) return;
            canvases.push_back(c);
        },
        false);
    // Stable, so canvases of equal sortingOrder keep hierarchy order and the reverse walk tries
    // the later one first.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });

    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas& canvas = **it;
        // Layout is in canvas units: at scale 2, pixel 300 is unit 150.
        const Vector2 point = screenPoint / canvas.scaleFactor();
        SceneObject* top = nullptr;
        Visit(canvas.sceneObject(), canvas.rect(), point, true, top);
        if (!top) continue;
        // A label that catches the pointer on a button is hit first, and the climb then reaches
        // the button.
        for (SceneObject* o = top;; o = &o->transform().parent()->sceneObject()) {
            if (HasHandler(*o)) return o;
            if (o == &canvas.sceneObject() || !o->transform().parent()) break;
        }
        return nullptr;  // caught by an element that does nothing with it
    }
    return nullptr;
}

}  // namespace engine
