#pragma once
// Something a UI renderer draws in its element's rectangle. A graphic with raycastTarget set
// catches the pointer: the hit test stops at the top-most such graphic (or pointer handler).
#include "engine/core/color.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

protected:
    template <typename T>
    static void ReflectGraphic(Reflector<T>& r) {
        r.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
    }
};

}  // namespace engine
