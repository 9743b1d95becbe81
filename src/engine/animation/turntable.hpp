#pragma once
// Turns its object at a steady rate about one of its own axes every frame: a showroom's
// platform, a sign, a windmill.
#include "engine/core/vector.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

class Turntable : public Component {
public:
    static constexpr const char* kTypeName = "Turntable";
    static constexpr const char* kDescription = "Turns its object steadily about its up axis.";

    float degreesPerSecond = 20;     // positive turns clockwise seen from the axis' tip
    Vector3 axis = Vector3::Up();    // in the object's own frame

    void OnFrame() override;

    static void Reflect(Reflector<Turntable>& r) {
        r.Field("degreesPerSecond", &Turntable::degreesPerSecond).Field("axis", &Turntable::axis);
    }
};

}  // namespace engine
