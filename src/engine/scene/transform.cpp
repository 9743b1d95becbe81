/*
 * Local poses are the stored truth and world poses are worked out on demand. Setters write local
 * values and call MarkChanged, which marks the cached poses of the subtree stale; getters call
 * EnsureWorld, which works them out again from the nearest fresh ancestor down. The const getters
 * therefore write to this transform and its ancestors when they are stale. SetParent and
 * SetSiblingIndex also keep the world's list of roots in step.
 */
#include "engine/scene/transform.hpp"

#include <algorithm>

#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"

namespace engine {

std::uint64_t Transform::changeCount() const {
    // The counter moves only in WorkOutWorld, so the pose is brought up to date first. Three
    // writes with no read between them raise it by one.
    EnsureWorld();
    return worldVersion_;
}

void Transform::MarkStale() {
    if (stale_) return;
    stale_ = true;
    int fresh = freshChildren_;
    // Cleared here because the loop calls MarkStale on the children directly, which does not touch
    // their parent's count. MarkChanged takes off the one for the transform where the write began.
    freshChildren_ = 0;
    // The count ends the walk early: with 40 children and only the one at index 2 fresh, three are
    // looked at. A count that is too high just runs to the end of the list.
    for (auto it = children_.begin(); fresh > 0 && it != children_.end(); ++it)
        if (!(*it)->stale_) {
            (*it)->MarkStale();
            --fresh;
        }
}

void Transform::WorkOutWorld() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        // The parent comes first: its matrix is read directly below, and a fresh child under a
        // stale parent would be missed by MarkStale, which stops at stale transforms.
        parent_->EnsureWorld();
        localToWorld_ = MultiplyAffine(parent_->localToWorld_, local);
        worldRotation_ = (parent_->worldRotation_ * localRotation_).Normalized();
        // Carried down the chain: a parent scale of (2, 1, 1) makes this false for the parent's
        // children and everything below them.
        unitScaleAbove_ = parent_->unitScaleAbove_ && parent_->localScale_ == Vector3::One();
        // EnsureWorld gets here only when this transform is stale, so it is counted once each time
        // it turns fresh.
        ++parent_->freshChildren_;
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
        unitScaleAbove_ = true;
    }
    stale_ = false;
    ++worldVersion_;
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    MarkChanged();
}

void Transform::SetLocalRotation(Quaternion q) {
    localRotation_ = q.Normalized();
    MarkChanged();
}

void Transform::SetLocalPositionAndRotation(Vector3 p, Quaternion q) {
    localPosition_ = p;
    localRotation_ = q.Normalized();
    MarkChanged();
}

void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    MarkChanged();
}

Vector3 Transform::position() const {
    EnsureWorld();
    return localToWorld_.GetPosition();
}

Quaternion Transform::rotation() const {
    EnsureWorld();
    return worldRotation_;
}

// The arithmetic of WorkOutWorld: the translation of parent * TRS is the parent's matrix
// applied to the local position, and the rotation is the normalised product.
Vector3 Transform::positionUncached() const {
    if (!stale_) return localToWorld_.GetPosition();
    return parent_ ? parent_->localToWorldMatrix().MultiplyPoint3x4(localPosition_) : localPosition_;
}

Quaternion Transform::rotationUncached() const {
    if (!stale_) return worldRotation_;
    return parent_ ? (parent_->rotation() * localRotation_).Normalized() : localRotation_;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    EnsureWorld();
    return localToWorld_;
}

void Transform::SetPosition(Vector3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkChanged();
}

void Transform::SetRotation(Quaternion q) {
    q = q.Normalized();
    // WorkOutWorld composes parent * local, so the parent's inverse goes on the left to get the
    // local rotation back.
    localRotation_ = parent_ ? (parent_->rotation().Inverse() * q).Normalized() : q;
    MarkChanged();
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    q = q.Normalized();
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    localRotation_ = parent_ ? (parent_->rotation().Inverse() * q).Normalized() : q;
    MarkChanged();
}

Vector3 Transform::lossyScale() const {
    // Scaling by exact ones changes nothing, so the walk up the chain is skipped.
    EnsureWorld();
    if (unitScaleAbove_) return localScale_;
    Vector3 s = localScale_;
    // Multiplies axis by axis and leaves rotations out: a scale of (2, 1, 1) under (3, 1, 1) gives
    // (6, 1, 1).
    for (const Transform* t = parent_; t; t = t->parent_) s = Scale(s, t->localScale_);
    return s;
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    // Undo translation, rotation and scale without a general matrix inverse.
    Vector3 local = rotation().Inverse() * (p - position());
    Vector3 s = lossyScale();
    // With the transform at (10, 0, 0), unrotated and scaled (2, 1, 1), the point (14, 0, 0)
    // becomes (2, 0, 0). An axis with scale 0 yields 0 instead of a division by zero.
    return {s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0, s.z != 0 ? local.z / s.z : 0};
}

Vector3 Transform::InverseTransformVector(Vector3 v) const {
    Vector3 local = rotation().Inverse() * v;
    Vector3 s = lossyScale();
    return {s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0, s.z != 0 ? local.z / s.z : 0};
}

void Transform::RotateWorld(Vector3 axis, float degrees) {
    SetRotation(Quaternion::AngleAxis(degrees, axis) * rotation());
}

void Transform::RotateLocal(Vector3 axis, float degrees) {
    SetLocalRotation(localRotation_ * Quaternion::AngleAxis(degrees, axis));
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
    Quaternion q = Quaternion::AngleAxis(degrees, axis);
    // Both arguments are worked out from the old pose before anything is written. Half a turn
    // about the y axis through (1, 0, 0) takes (3, 0, 0) to (-1, 0, 0).
    SetPositionAndRotation(point + q * (position() - point), q * rotation());
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // Starts at this transform itself, so SetParent also refuses to make an object its own parent.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::SetParent(Transform* newParent, bool keepWorldPose) {
    if (newParent == parent_) return true;
    if (newParent && newParent->IsChildOf(*this)) return false;
    if (newParent && &newParent->sceneObject().world() != &object_->world()) return false;
    // Read while the old chain is still linked, since the world pose cannot be worked out from it
    // afterwards.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    World& world = object_->world();
    bool inWorld = !object_->isTemplate();
    // Stale before it leaves, so that it joins the new parent's subtree as a stale child.
    MarkChanged();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    } else if (inWorld) {
        world.DetachRoot(*object_);
    }
    parent_ = newParent;
    if (parent_) {
        parent_->children_.push_back(this);
    } else if (inWorld) {
        world.AttachRoot(*object_);
    }
    if (keepWorldPose) {
        if (parent_) {
            localPosition_ = parent_->InverseTransformPoint(wp);
            localRotation_ = (parent_->rotation().Inverse() * wr).Normalized();
            Vector3 ps = parent_->lossyScale();
            // Divides out the new parent's scale: a world scale of 6 under a parent of 2 becomes 3
            // locally, and an axis where the parent has 0 becomes 0.
            localScale_ = {ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0};
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    // The whole subtree now hangs under another chain.
    MarkChanged();
    if (inWorld) world.RefreshLive(*object_);
    return true;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    // An empty path returns this transform. The first child with a matching name is taken without
    // backtracking: for "a/b" with two children named a, of which only the second holds b, the
    // result is null.
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->children_)
            if (c->object_->name() == name) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t);
}

int Transform::siblingIndex() const {
    if (!parent_) {
        const auto& roots = object_->world().roots();
        auto it = std::find(roots.begin(), roots.end(), object_);
        // A parentless transform that is not among the world's roots gives -1.
        return it == roots.end() ? -1 : static_cast<int>(it - roots.begin());
    }
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) {
        if (object_->isTemplate()) return;
        World& w = object_->world();
        w.DetachRoot(*object_);
        w.AttachRoot(*object_, index);
        return;
    }
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // Clamped after the removal, so the size no longer counts this transform: moving A to 5 in A,
    // B, C clamps to 2 and gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
    // Sibling order does not enter the world pose, so nothing is marked stale here.
    object_->world().NoteStructureChanged();
}

}  // namespace engine
