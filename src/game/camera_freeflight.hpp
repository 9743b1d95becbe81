#pragma once
// A keyboard-and-mouse fly-through camera: moves along its own axes and looks around while
// the right mouse button is held.
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace rivlo {

class CameraFreeflight : public engine::Component {
public:
    static constexpr const char* kTypeName = "CameraFreeflight";
    static constexpr const char* kDescription = "A free-flight camera moved with the keys and turned with the right mouse button.";

    float speedNormal = 10;       // units/s
    float speedFast = 50;         // units/s while Left Shift is held
    float mouseSensitivityX = 5;  // degrees of yaw per unit of "Mouse X"
    float mouseSensitivityY = 5;  // degrees of pitch per unit of "Mouse Y"
    float rotY = 0;               // accumulated pitch, degrees, in [-89.5, 89.5]

    void OnStart() override;
    void OnFrame() override;

    static void Reflect(engine::Reflector<CameraFreeflight>& r) {
        r.Field("speedNormal", &CameraFreeflight::speedNormal)
            .Field("speedFast", &CameraFreeflight::speedFast)
            .Field("mouseSensitivityX", &CameraFreeflight::mouseSensitivityX)
            .Field("mouseSensitivityY", &CameraFreeflight::mouseSensitivityY)
            .State("rotY", &CameraFreeflight::rotY);
    }
};

}  // namespace rivlo
