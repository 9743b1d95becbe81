#pragma once
// Position, rotation and scale of a scene object, relative to its parent. World values are
// derived and cached; writes mark the cached poses below them stale.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/matrix4x4.hpp"
#include "engine/core/quaternion.hpp"
#include "engine/core/vector.hpp"

namespace engine {

class SceneObject;

class alignas(64) Transform {
public:
    explicit Transform(SceneObject& owner) : object_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& sceneObject() const { return *object_; }

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    void SetLocalPosition(Vector3 p);
    // Rotation setters normalise; a zero quaternion becomes identity.
    void SetLocalRotation(Quaternion q);
    void SetLocalScale(Vector3 s);
    // Both local values in one write: the same pose as SetLocalPosition then SetLocalRotation.
    void SetLocalPositionAndRotation(Vector3 p, Quaternion q);
    Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 deg) { SetLocalRotation(Quaternion::Euler(deg)); }

    Vector3 position() const;
    Quaternion rotation() const;
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    void SetPositionAndRotation(Vector3 p, Quaternion q);
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 deg) { SetRotation(Quaternion::Euler(deg)); }
    // The same values as position() and rotation(), worked out from the parent's pose without
    // caching this transform's own world matrix when it is stale. For a pose about to be
    // written again (a bone a solver turns next), the matrix would be thrown away unread.
    Vector3 positionUncached() const;
    Quaternion rotationUncached() const;
    // World scale, exact for unrotated hierarchies.
    Vector3 lossyScale() const;

    Vector3 right() const { return rotation() * Vector3::Right(); }
    Vector3 up() const { return rotation() * Vector3::Up(); }
    Vector3 forward() const { return rotation() * Vector3::Forward(); }

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
    Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(Vector3 p) const;
    // Directions: rotation only, no scale.
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return rotation().Inverse() * d; }
    // Vectors: rotation and scale, no translation.
    Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }
    Vector3 InverseTransformVector(Vector3 v) const;

    // Rotation about a world axis: rotation <- angleAxis(degrees, axis) * rotation.
    void RotateWorld(Vector3 axis, float degrees);
    // Rotation about a local axis: rotation <- rotation * angleAxis(degrees, axis).
    void RotateLocal(Vector3 axis, float degrees);
    // Rotation about a world axis through a world point (position and rotation).
    void RotateAround(Vector3 point, Vector3 axis, float degrees);
    void Translate(Vector3 worldDelta) { SetPosition(position() + worldDelta); }

    Transform* parent() const { return parent_; }
    // keepWorldPose: the world pose stays and the local one is recomputed; otherwise the local
    // pose stays. A parent inside this object's own subtree is refused.
    bool SetParent(Transform* newParent, bool keepWorldPose = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return i >= 0 && i < childCount() ? children_[i] : nullptr; }
    // Finds a descendant by a path of names joined by '/'.
    Transform* Find(std::string_view path) const;
    int siblingIndex() const;
    void SetSiblingIndex(int index);
    bool IsChildOf(const Transform& ancestor) const;
    Transform& root();

    // Goes up after every write to this transform or an ancestor, and after every reparenting
    // (physics compares it to notice transforms moved by scripts). Only its changes mean
    // anything: it counts the times the world pose was worked out again after such a change,
    // so reading it brings the cached world pose up to date.
    std::uint64_t changeCount() const;

private:
    friend class SceneObject;
    friend class World;
    // A write marks this transform's cached world pose stale and pushes the mark down the
    // subtree. A stale transform's whole subtree is stale already, so the push stops at the
    // first stale child: repeated writes cost O(1), and a write visits only what was read
    // since. A read of a fresh pose is O(1); a stale one is worked out from the nearest fresh
    // ancestor down, and nothing else.
    // Each fresh transform also counts (at least) its fresh children, so that the push visits
    // only children that hold a pose to drop: most children of a written bone were never read
    // since the last write, and looking at each costs a cache miss.
    void MarkChanged() {
        if (!stale_ && parent_) --parent_->freshChildren_;
        MarkStale();
    }
    void MarkStale();
    void EnsureWorld() const {
        if (stale_) WorkOutWorld();
    }
    void WorkOutWorld() const;

    // Laid out by use, one cache line each: what a stale mark touches, the world matrix, then
    // the local pose and the world rotation. A rider moves hundreds of these a frame, and each
    // line a pose update brings in is a cache miss once a thousand riders outgrow the cache.
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable bool stale_ = true;               // the cached world pose needs working out
    mutable bool unitScaleAbove_ = false;     // every ancestor's local scale is exactly one
    mutable int freshChildren_ = 0;           // fresh children, never fewer (0 while stale)
    mutable std::uint64_t worldVersion_ = 0;  // times it was worked out: the change count
    SceneObject* object_;
    mutable Matrix4x4 localToWorld_;  // its translation is the world position
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::One();
    mutable Quaternion worldRotation_;
};

}  // namespace engine
