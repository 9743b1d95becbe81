/*
 * Blends a position and a rotation from weighted sources and writes them to one transform. Solve
 * captures offsets when their count differs from the sources, mixes each source's carried pose
 * with the input pose, then fades that mix in by the effective weight. The Collect methods tell
 * the rig which transforms to restore and which ones the solve touches.
 */
#include "engine/rigging/multi_parent_constraint.hpp"

#include <cmath>

#include "engine/rigging/rig_math.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

Transform& MultiParentConstraint::Constrained() const {
    return constrainedObject ? *constrainedObject : transform();
}

void MultiParentConstraint::CollectDriven(std::vector<Transform*>& out) const { out.push_back(&Constrained()); }

void MultiParentConstraint::CollectReferenced(std::vector<Transform*>& out) const {
    out.push_back(&Constrained());
    for (const WeightedTransform& s : sources)
        if (s.transform) out.push_back(s.transform);
}

// Stores the object's pose in each source's frame, so that source position + source rotation *
// offset gives the object's pose back while the source stays still. Null sources still get an
// entry, which keeps the indices parallel to sources.
void MultiParentConstraint::CaptureOffsets(const Transform& object) {
    offsets_.resize(sources.size());
    const Vector3 p = object.position();
    const Quaternion q = object.rotation();
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const Transform* s = sources[i].transform;
        if (!maintainOffset || !s) {
            offsets_[i] = {};
            continue;
        }
        Quaternion inv = s->rotation().Inverse();
        offsets_[i] = {inv * (p - s->position()), inv * q};
    }
}

void MultiParentConstraint::Solve(float effectiveWeight) {
    Transform& object = Constrained();
    if (offsets_.size() != sources.size()) CaptureOffsets(object);

    float total = 0;
    const float scale = rigmath::SourceScale(sources, total);
    if (total <= 0) return;

    // Written below: its pose is read without caching it.
    const Vector3 inPos = object.positionUncached();
    const Quaternion inRot = object.rotationUncached();
    // The input pose keeps the share the sources leave free: weights 0.3 and 0.2 leave it 0.5,
    // while weights 1 and 1 are scaled to 0.5 each and leave it nothing.
    Vector3 pos = inPos * (1 - total);
    rigmath::RotationMean rot;
    if (total < 1) rot.Add(inRot, 1 - total);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const Transform* s = sources[i].transform;
        if (!s) continue;
        float w = rigmath::SanitizeWeight(sources[i].weight) * scale;
        if (w <= 0) continue;
        Quaternion sr = s->rotation();
        pos += (s->position() + sr * offsets_[i].position) * w;
        rot.Add(sr * offsets_[i].rotation, w);
    }

    // Nothing has been written yet, so returning here leaves the object at its input pose.
    if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(pos.z)) return;  // a broken source
    // A second blend on top of the source shares: input x 0, one source at x 10 with weight 0.5
    // gives pos 5, and effectiveWeight 0.5 then gives 2.5.
    Vector3 outPos = constrainPosition ? Lerp(inPos, pos, effectiveWeight) : inPos;
    Quaternion outRot = constrainRotation ? Quaternion::Slerp(inRot, rot.Result(), effectiveWeight) : inRot;
    object.SetPositionAndRotation(outPos, outRot);
}

void MultiParentConstraint::Reflect(Reflector<MultiParentConstraint>& r) {
    r.Field("weight", &MultiParentConstraint::weight)
        .Field("constrainedObject", &MultiParentConstraint::constrainedObject)
        .Field("sources", &MultiParentConstraint::sources)
        .Field("maintainOffset", &MultiParentConstraint::maintainOffset)
        .Field("constrainPosition", &MultiParentConstraint::constrainPosition)
        .Field("constrainRotation", &MultiParentConstraint::constrainRotation);
}

}  // namespace engine
