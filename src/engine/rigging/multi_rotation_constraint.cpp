/*
 * Blends the rotations of weighted sources and turns one transform towards the result, leaving its
 * position alone. Solve reads the input rotation first, captures offsets against it when their
 * count differs from the sources, averages the offset source rotations and fades the mean in by
 * the effective weight.
 */
#include "engine/rigging/multi_rotation_constraint.hpp"

#include "engine/rigging/rig_math.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

Transform& MultiRotationConstraint::Constrained() const {
    return constrainedObject ? *constrainedObject : transform();
}

void MultiRotationConstraint::CollectDriven(std::vector<Transform*>& out) const { out.push_back(&Constrained()); }

void MultiRotationConstraint::CollectReferenced(std::vector<Transform*>& out) const {
    out.push_back(&Constrained());
    for (const WeightedTransform& s : sources)
        if (s.transform) out.push_back(s.transform);
}

void MultiRotationConstraint::Solve(float effectiveWeight) {
    Transform& object = Constrained();
    const Quaternion inRot = object.rotationUncached();  // written below: no need to cache it
    // ResetOffsets empties the list, so the sizes differ and the next solve captures again. The
    // offset is the object's rotation in the source's frame; multiplying it by an unmoved source
    // rotation returns inRot.
    if (offsets_.size() != sources.size()) {
        offsets_.resize(sources.size());
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const Transform* s = sources[i].transform;
            offsets_[i] = maintainOffset && s ? s->rotation().Inverse() * inRot : Quaternion::Identity();
        }
    }

    float total = 0;
    const float scale = rigmath::SourceScale(sources, total);
    if (total <= 0) return;
    rigmath::RotationMean rot;
    // With one source of weight 0.25 the input keeps 0.75 of the mean. Adding it first also makes
    // it the rotation that the others' signs are aligned to.
    if (total < 1) rot.Add(inRot, 1 - total);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const Transform* s = sources[i].transform;
        float w = s ? rigmath::SanitizeWeight(sources[i].weight) * scale : 0;
        if (w > 0) rot.Add(s->rotation() * offsets_[i], w);
    }
    object.SetRotation(Quaternion::Slerp(inRot, rot.Result(), effectiveWeight));
}

void MultiRotationConstraint::Reflect(Reflector<MultiRotationConstraint>& r) {
    r.Field("weight", &MultiRotationConstraint::weight)
        .Field("constrainedObject", &MultiRotationConstraint::constrainedObject)
        .Field("sources", &MultiRotationConstraint::sources)
        .Field("maintainOffset", &MultiRotationConstraint::maintainOffset);
}

}  // namespace engine
