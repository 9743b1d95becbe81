#pragma once
// Finding the UI element under a screen point, for window back ends and input scripts that
// turn a touch or a mouse press into pointer events on the right object.
#include "engine/core/vector.hpp"

namespace engine {

class World;
class SceneObject;

// The object that should receive the pointer at `screenPoint` (pixels, origin bottom-left), or
// null. The top-most element under the point that catches the pointer (a graphic with
// raycastTarget set, or any pointer handler) decides: the answer is that element or its
// nearest ancestor inside the canvas with a live pointer handler, and null when neither has
// one, so a panel blocks the buttons beneath it. Canvases are searched from the highest
// sortingOrder down; within a canvas, elements later in the hierarchy are on top. Inactive
// objects, disabled canvases and disabled components take no part.
SceneObject* UiElementAt(const World& world, Vector2 screenPoint);

}  // namespace engine
