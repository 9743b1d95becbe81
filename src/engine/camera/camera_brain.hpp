#pragma once
// Drives the real camera on its object from the live virtual camera: the enabled one of highest
// priority (the most recently enabled on a tie). When the live camera changes, the view blends
// from where it was to the new camera over blendTime seconds; the outgoing camera keeps
// running during the blend, so a blend away from a moving shot stays smooth. Without any
// enabled virtual camera the view holds its pose.
#include <span>

#include "engine/camera/camera_state.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/field_type.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

class VirtualCamera;

enum class CameraBlendStyle { Cut, EaseInOut, Linear };
std::span<const EnumEntry> EnumEntries(CameraBlendStyle*);

class CameraBrain : public Component {
public:
    static constexpr const char* kTypeName = "CameraBrain";
    static constexpr const char* kDescription = "Places its camera from the live virtual camera of highest priority every frame.";
    float blendTime = 0.8f;  // seconds
    CameraBlendStyle blendStyle = CameraBlendStyle::EaseInOut;

    VirtualCamera* activeCamera() const { return live_; }
    bool isBlending() const { return blending_; }
    // The view of the last update.
    const CameraState& output() const { return output_; }

    // Places the view for this frame; run by the CameraSystem.
    void UpdateCamera(float dt);
    // A destroyed camera is dropped; a blend from it goes on from its last state.
    void ForgetCamera(const VirtualCamera& camera);

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Reflector<CameraBrain>& r) {
        r.Field("blendTime", &CameraBrain::blendTime).Field("blendStyle", &CameraBrain::blendStyle);
    }

private:
    VirtualCamera* live_ = nullptr;
    VirtualCamera* blendFrom_ = nullptr;  // null: blend from the frozen state in from_
    CameraState from_;
    CameraState output_;
    bool hasOutput_ = false;
    bool blending_ = false;
    float blendElapsed_ = 0;
};

}  // namespace engine
