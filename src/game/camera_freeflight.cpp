/*
 * Drives the object's own transform once per frame: speed keys first, then mouse look, then
 * movement, so a turn already steers the movement of the same frame.
 */
#include "game/camera_freeflight.hpp"

#include "engine/core/mathf.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/transform.hpp"

namespace rivlo {

using engine::KeyCode;

void CameraFreeflight::OnStart() {
    if (auto* body = GetComponent<engine::Rigidbody>()) body->SetFreezeRotation(true);
}

void CameraFreeflight::OnFrame() {
    engine::Input& in = input();
    if (in.GetKeyDown(KeyCode::Keypad8)) speedNormal += 1;
    if (in.GetKeyDown(KeyCode::Keypad5)) speedNormal -= 1;
    // A negative speed would reverse the movement keys.
    if (speedNormal < 0) speedNormal = 0;

    engine::Transform& t = transform();
    if (in.GetMouseButton(engine::MouseButton::Right)) {
        const float yaw = t.localEulerAngles().y;
        // Stopping short of 90 degrees keeps the view from tipping over the vertical. With rotY at
        // 88, a "Mouse Y" of 1 and a sensitivity of 5, the sum 93 is clamped to 89.5.
        rotY = engine::mathf::Clamp(rotY + in.GetAxis("Mouse Y") * mouseSensitivityY, -89.5f, 89.5f);
        t.SetLocalEulerAngles({-rotY, yaw + in.GetAxis("Mouse X") * mouseSensitivityX, 0});
    }

    const float speed = in.GetKey(KeyCode::LeftShift) ? speedFast : speedNormal;
    const float dt = time().deltaTime();
    // Scaled by the frame time: at speed 10 and dt 0.02, a full axis moves 0.2 units.
    if (const float v = in.GetAxis("Vertical"); v != 0)
        t.SetLocalPosition(t.localPosition() + t.localRotation() * engine::Vector3{0, 0, v * speed * dt});
    if (const float h = in.GetAxis("Horizontal"); h != 0)
        t.SetLocalPosition(t.localPosition() + t.localRotation() * engine::Vector3{h * speed * dt, 0, 0});
}

}  // namespace rivlo
