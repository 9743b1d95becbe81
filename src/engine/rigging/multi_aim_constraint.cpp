/*
 * Turns one transform so that a chosen local axis points towards a weighted mix of source
 * positions. The Collect methods report which transforms are driven and which are touched, and
 * Solve does the work: it mixes a direction, builds a rotation for it, limits the turn and blends
 * the result by weight.
 */
#include "engine/rigging/multi_aim_constraint.hpp"

#include "engine/rigging/rig_math.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

std::span<const EnumEntry> EnumEntries(WorldUpType*) {
    // Static, because the returned span only points at the table.
    static const EnumEntry entries[] = {{0, "None"}, {1, "Vector"}, {2, "ObjectUp"}};
    return entries;
}

Transform& MultiAimConstraint::Constrained() const {
    return constrainedObject ? *constrainedObject : transform();
}

void MultiAimConstraint::CollectDriven(std::vector<Transform*>& out) const { out.push_back(&Constrained()); }

// Null sources and a null up object are left out, so each pointer reported can be followed.
void MultiAimConstraint::CollectReferenced(std::vector<Transform*>& out) const {
    out.push_back(&Constrained());
    for (const WeightedTransform& s : sources)
        if (s.transform) out.push_back(s.transform);
    if (worldUpObject) out.push_back(worldUpObject);
}

void MultiAimConstraint::Solve(float effectiveWeight) {
    Transform& object = Constrained();
    const Vector3 axis = aimAxis.Normalized();
    // A zero axis has no direction to aim, so the pose stays untouched, as it does when no source
    // has weight.
    if (axis.SqrLength() == 0) return;
    float total = 0;
    const float scale = rigmath::SourceScale(sources, total);
    if (total <= 0) return;

    // Written below: its pose is read without caching it.
    const Vector3 p = object.positionUncached();
    const Quaternion inRot = object.rotationUncached();
    // Whatever weight the sources leave goes to the present aim: a total of 0.25 keeps 0.75 of it.
    Vector3 dir = (inRot * axis) * (1 - total);
    for (const WeightedTransform& s : sources) {
        if (!s.transform) continue;
        float w = rigmath::SanitizeWeight(s.weight) * scale;
        dir += (s.transform->position() - p).Normalized() * w;
    }
    dir = dir.Normalized();
    // Opposing directions can cancel out, leaving nothing to aim at.
    if (dir.SqrLength() == 0) return;

    Quaternion aimed;
    if (worldUpType == WorldUpType::None) {
        // Adds only the smallest turn that brings the axis onto the direction, so no up vector is
        // needed.
        aimed = rigmath::ShortestArc(inRot * axis, dir) * inRot;
    } else {
        Vector3 up = worldUpVector;
        // With ObjectUp the vector is in that object's space; when no object is set, it is used as
        // a world direction.
        if (worldUpType == WorldUpType::ObjectUp && worldUpObject) up = worldUpObject->rotation() * worldUpVector;
        // The local frame with +z along the aim axis and +y towards the up axis, carried onto
        // the world frame with +z along the aim direction and +y towards the world up.
        aimed = Quaternion::LookRotation(dir, up) * Quaternion::LookRotation(axis, upAxis).Inverse();
    }

    const float limit = limitAngle < 0 ? 0 : limitAngle;
    const float turn = Angle(inRot, aimed);
    // A limit of 30 on a turn of 90 keeps a third of it. Since the limit is at least 0, turn is
    // above 0 here and the division is defined.
    if (turn > limit) aimed = Quaternion::SlerpUnclamped(inRot, aimed, limit / turn);
    // The weight blends after the limit, from the incoming rotation.
    object.SetRotation(Quaternion::Slerp(inRot, aimed, effectiveWeight));
}

void MultiAimConstraint::Reflect(Reflector<MultiAimConstraint>& r) {
    r.Field("weight", &MultiAimConstraint::weight)
        .Field("constrainedObject", &MultiAimConstraint::constrainedObject)
        .Field("sources", &MultiAimConstraint::sources)
        .Field("aimAxis", &MultiAimConstraint::aimAxis)
        .Field("upAxis", &MultiAimConstraint::upAxis)
        .Field("worldUpType", &MultiAimConstraint::worldUpType)
        .Field("worldUpVector", &MultiAimConstraint::worldUpVector)
        .Field("worldUpObject", &MultiAimConstraint::worldUpObject)
        .Field("limitAngle", &MultiAimConstraint::limitAngle);
}

}  // namespace engine
