#pragma once
// A virtual camera: a description of a shot that the CameraBrain turns into the real camera's
// view while this camera is live. Each frame it computes a CameraState:
//   follow   the position: the follow target plus followOffset, the offset turned by the target's
//            yaw (bindingMode), approached by a critically damped spring (positionDamping). The
//            spring moves with the goal's own travel, so a target at a steady speed is not
//            trailed; bumps, braking, a new offset or a new target are smoothed. The yaw the
//            offset turns with follows the target's yaw with its own damping (yawDamping); a
//            target pitched beyond 60 degrees keeps the last yaw.
//            A target that moves more than warpDistance in one frame has been teleported: the
//            camera moves along with it at once.
//   look-at  the rotation: looking at the look-at target (plus lookAtOffset, world axes)
//            through an aim point damped the same way (lookAtDamping). Without a look-at target
//            the camera looks along the followed yaw; without either it keeps its rotation.
//   lens     field of view and clip planes.
//   noise    an optional CameraNoise on the same object adds its shake last.
// The camera writes the pose without noise to its own transform, so a camera whose target is
// gone (destroyed targets read as none) holds its last pose, and a camera without a follow
// target sits where it is placed. Highest priority among enabled cameras goes live; the most
// recently enabled wins a tie.
#include <cstdint>
#include <span>

#include "engine/camera/camera_state.hpp"
#include "engine/camera/spring.hpp"
#include "engine/camera/target_watch.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/field_type.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

class CameraNoise;

// The frame followOffset is given in.
enum class FollowBinding { WorldSpace, TargetYaw, Target };
std::span<const EnumEntry> EnumEntries(FollowBinding*);

struct LensSettings {
    static constexpr const char* kTypeName = "LensSettings";
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.1f;
    float farClipPlane = 5000;
    static void Reflect(Reflector<LensSettings>& r) {
        r.Field("fieldOfView", &LensSettings::fieldOfView)
            .Field("nearClipPlane", &LensSettings::nearClipPlane)
            .Field("farClipPlane", &LensSettings::farClipPlane);
    }
};

class VirtualCamera : public Component {
public:
    static constexpr const char* kTypeName = "VirtualCamera";
    static constexpr const char* kDescription = "A camera position that follows and looks at targets; the camera brain takes the live one.";

    int priority = 10;
    Transform* follow = nullptr;
    Transform* lookAt = nullptr;
    LensSettings lens;
    Vector3 followOffset{0, 2, -6};
    FollowBinding bindingMode = FollowBinding::TargetYaw;
    float positionDamping = 0.2f;  // seconds; 0 follows rigidly
    float yawDamping = 0.3f;       // seconds; also smooths the full rotation of Target binding
    Vector3 lookAtOffset{0, 1, 0};
    float lookAtDamping = 0.1f;  // seconds
    float warpDistance = 5;      // metres a target may move in one frame before it counts as a teleport

    // The targets, or null when unset or destroyed.
    Transform* Follow() { return followWatch_.Resolve(follow); }
    Transform* LookAt() { return lookAtWatch_.Resolve(lookAt); }
    // Setting a target through these takes hold of its life at once, so that it reads as none
    // even if it is destroyed before the camera next runs.
    void SetFollow(Transform* target) {
        follow = target;
        Follow();
    }
    void SetLookAt(Transform* target) {
        lookAt = target;
        LookAt();
    }
    // The noise stage on this camera's object, or null.
    CameraNoise* noise() const;

    // Computes this frame's state (once per frame however many brains ask). A camera that was
    // not updated in the previous frame starts without damping, at its goal.
    void UpdateState(float dt);
    const CameraState& state() const { return state_; }
    bool hasState() const { return hasState_; }
    // The next update places the camera at its goal without damping (after a teleport).
    void ResetDamping() { continuous_ = false; }
    // Order in which cameras were last enabled; ties of priority go to the higher one.
    std::uint64_t enableStamp() const { return enableStamp_; }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(Reflector<VirtualCamera>& r);

private:
    friend class CameraSystem;
    Quaternion BindingRotation(const Transform& target, float dt, bool snap);
    // Steps a spring from `goalBefore` (where the goal was last frame, by this frame's
    // settings) to `goal`. A new target gives no head start; a teleport moves the spring along.
    void Chase(Spring3& spring, Vector3 goalBefore, Vector3 goal, bool sameTarget, float damping, float dt, bool snap);

    TargetWatch followWatch_, lookAtWatch_;
    CameraState state_;
    bool hasState_ = false;
    bool continuous_ = false;
    std::int64_t updatedFrame_ = -1;
    std::uint64_t enableStamp_ = 0;
    Spring3 position_, aim_;
    const Transform* lastFollow_ = nullptr;  // compared only, never read
    const Transform* lastLookAt_ = nullptr;
    Vector3 lastFollowPosition_, lastLookAtPosition_;
    Quaternion lastBinding_;
    Spring1 yaw_;                     // degrees, unwound (no wrap at 360)
    float yawGoal_ = 0;
    Quaternion targetRotation_;       // smoothed rotation for FollowBinding::Target
};

}  // namespace engine
