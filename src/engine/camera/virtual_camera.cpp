/*
 * Computes one camera pose per frame from a follow target and a look-at target, and keeps the
 * smoothing state that carries over between frames. UpdateState drives it: BindingRotation turns
 * the offset, Chase moves the position spring and then the aim spring, and the result goes to the
 * transform and to state_. The last targets, positions and binding are stored after each step,
 * because the next frame measures the goals' travel from them. The lifecycle methods only keep
 * CameraSystem informed.
 */
#include "engine/camera/virtual_camera.hpp"

#include <cmath>

#include "engine/camera/camera_noise.hpp"
#include "engine/camera/camera_system.hpp"
#include "engine/core/mathf.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/world.hpp"

namespace engine {

std::span<const EnumEntry> EnumEntries(FollowBinding*) {
    // The numbers are the enumerator values, which FollowBinding leaves implicit, so reordering
    // that enum means changing this table too.
    static const EnumEntry entries[] = {{0, "WorldSpace"}, {1, "TargetYaw"}, {2, "Target"}};
    return entries;
}

namespace {
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

CameraNoise* VirtualCamera::noise() const { return GetComponent<CameraNoise>(); }

void VirtualCamera::OnCreate() {
    // Take hold of the targets' life handles while they are certainly alive.
    Follow();
    LookAt();
    world().system<CameraSystem>().Register(*this);
}

void VirtualCamera::OnEnable() { world().system<CameraSystem>().Enable(*this); }

void VirtualCamera::OnDisable() {
    if (CameraSystem* s = world().findSystem<CameraSystem>()) s->Disable(*this);
}

void VirtualCamera::OnDestroy() {
    if (CameraSystem* s = world().findSystem<CameraSystem>()) s->Forget(*this);
}

Quaternion VirtualCamera::BindingRotation(const Transform& target, float dt, bool snap) {
    switch (bindingMode) {
        case FollowBinding::WorldSpace:
            return Quaternion::Identity();
        case FollowBinding::TargetYaw: {
            Vector3 f = target.forward();
            // A target pitched more than 60 degrees (a tumbling body, one lying on its back) has no
            // yaw worth following: keep the last one rather than swing the camera around.
            float measured = std::hypot(f.x, f.z) > 0.5f ? std::atan2(f.x, f.z) * mathf::kRad2Deg : yawGoal_;
            if (snap) {
                yawGoal_ = measured;
                yaw_.Reset(measured);
            } else {
                // Unwinds the measured yaw, which jumps at 180 degrees, onto the previous goal.
                // With a goal of 179 and a measured -179, DeltaAngle gives 2 and the new goal is
                // 181, so the spring turns 2 degrees and not 358 the other way.
                float goal = yawGoal_ + mathf::DeltaAngle(yawGoal_, measured);
                yaw_.Step(yawGoal_, goal, yawDamping, dt, false);
                yawGoal_ = goal;
            }
            return Quaternion::AngleAxis(yaw_.value, Vector3::Up());
        }
        case FollowBinding::Target: {
            Quaternion r = target.rotation();
            // Without damping the rotation is copied, which also keeps the division below away
            // from zero. Otherwise the blend depends on dt: 0.15 s at a damping of 0.3 covers 1 -
            // exp(-1), about 63% of the way.
            if (snap || !(yawDamping > 0))
                targetRotation_ = r;
            else
                targetRotation_ = Quaternion::Slerp(targetRotation_, r, 1 - std::exp(-2 * dt / yawDamping));
            return targetRotation_;
        }
    }
    return Quaternion::Identity();
}

void VirtualCamera::Chase(Spring3& spring, Vector3 goalBefore, Vector3 goal, bool sameTarget, float damping, float dt,
                          bool snap) {
    if (snap) {
        spring.Reset(goal);
        return;
    }
    // A new target's distance from the old one is not travel. Making both goals equal also keeps
    // the switch from passing as a teleport below.
    if (!sameTarget) goalBefore = goal;
    if (Distance(goalBefore, goal) > warpDistance) {
        // Shifts the spring by the whole jump, so its lag survives. If the goal goes from 0 to 20
        // and the spring was at -1, it lands at 19.
        spring.value += goal - goalBefore;
        goalBefore = goal;
    }
    spring.Step(goalBefore, goal, damping, dt, true);
}

void VirtualCamera::UpdateState(float dt) {
    const std::int64_t frame = time().frameCount();
    if (updatedFrame_ == frame && hasState_) return;
    // Damping needs last frame's goals, so a first update, a skipped frame or ResetDamping snaps
    // instead. A reset made after this frame's update takes effect in the next frame.
    const bool snap = !continuous_ || !hasState_ || updatedFrame_ != frame - 1;
    updatedFrame_ = frame;
    continuous_ = true;

    Transform& self = transform();
    Vector3 pos = self.position();
    Quaternion rot = self.rotation();
    bool bound = false;
    Quaternion binding;
    // A target at a non-finite position (a broken simulation) is ignored: the camera holds.
    Transform* f = Follow();
    if (f && !Finite(f->position())) f = nullptr;
    Transform* l = LookAt();
    if (l && !Finite(l->position())) l = nullptr;
    if (f) {
        binding = BindingRotation(*f, dt, snap);
        bound = bindingMode != FollowBinding::WorldSpace;
        Vector3 at = f->position();
        // Last frame's goal with this frame's offset: an edited offset is eased to, not rushed.
        Vector3 before = lastFollowPosition_ + lastBinding_ * followOffset;
        Chase(position_, before, at + binding * followOffset, f == lastFollow_, positionDamping, dt, snap);
        lastFollow_ = f;
        lastFollowPosition_ = at;
        lastBinding_ = binding;
        pos = position_.value;
    }
    if (l) {
        Vector3 at = l->position();
        Chase(aim_, lastLookAtPosition_ + lookAtOffset, at + lookAtOffset, l == lastLookAt_, lookAtDamping, dt, snap);
        lastLookAt_ = l;
        lastLookAtPosition_ = at;
        Vector3 dir = aim_.value - pos;
        // The direction starts at the position already damped above, so follow has to run first.
        // An aim point within 0.0001 units of the camera gives no usable direction, and the
        // rotation stays.
        if (dir.SqrLength() > 1e-8f) rot = Quaternion::LookRotation(dir, Vector3::Up());
    } else if (bound) {
        rot = binding;
    }
    // Written before the noise is applied: the next update reads this pose back as its fallback,
    // so shake stored here would build up.
    self.SetPositionAndRotation(pos, rot);

    state_.position = pos;
    state_.rotation = rot;
    state_.fieldOfView = lens.fieldOfView;
    state_.nearClipPlane = lens.nearClipPlane;
    state_.farClipPlane = lens.farClipPlane;
    hasState_ = true;
    if (CameraNoise* n = noise(); n && n->enabled()) n->Apply(dt, state_);
}

void VirtualCamera::Reflect(Reflector<VirtualCamera>& r) {
    r.Field("priority", &VirtualCamera::priority)
        .Field("follow", &VirtualCamera::follow)
        .Field("lookAt", &VirtualCamera::lookAt)
        .Field("lens", &VirtualCamera::lens)
        .Field("followOffset", &VirtualCamera::followOffset)
        .Field("bindingMode", &VirtualCamera::bindingMode)
        .Field("positionDamping", &VirtualCamera::positionDamping)
        .Field("yawDamping", &VirtualCamera::yawDamping)
        .Field("lookAtOffset", &VirtualCamera::lookAtOffset)
        .Field("lookAtDamping", &VirtualCamera::lookAtDamping)
        .Field("warpDistance", &VirtualCamera::warpDistance);
}

}  // namespace engine
