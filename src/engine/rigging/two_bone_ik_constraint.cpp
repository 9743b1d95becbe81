#include "engine/rigging/two_bone_ik_constraint.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/mathf.hpp"
#include "engine/rigging/rig_math.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

namespace {
constexpr float kMinLength = 1e-5f;

// Turns the unit vector `from` about the unit axis by the fraction t of the way to `to`; both
// are perpendicular to the axis, so the result stays perpendicular too.
Vector3 TurnAbout(Vector3 axis, Vector3 from, Vector3 to, float t) {
    float angle = std::atan2(Dot(Cross(from, to), axis), Dot(from, to)) * mathf::kRad2Deg;
    return Quaternion::AngleAxis(angle * t, axis) * from;
}
}  // namespace

void TwoBoneIKConstraint::CollectDriven(std::vector<Transform*>& out) const {
    if (!root || !mid || !tip) return;
    out.push_back(root);
    out.push_back(mid);
    out.push_back(tip);
}

void TwoBoneIKConstraint::CollectReferenced(std::vector<Transform*>& out) const {
    for (Transform* t : {root, mid, tip, target, hint})
        if (t) out.push_back(t);
}

void TwoBoneIKConstraint::Solve(float effectiveWeight) {
    if (!root || !mid || !tip || !target) return;
    // The tip is turned (or moved by its parents) before anything reads it again, so its
    // pose is read without caching it.
    const Vector3 a = root->position();
    const Vector3 b = mid->position();
    const Vector3 c = tip->positionUncached();
    const Quaternion rootIn = root->rotation(), midIn = mid->rotation(), tipIn = tip->rotationUncached();
    const float upper = (b - a).Length();
    const float lower = (c - b).Length();
    if (upper < kMinLength || lower < kMinLength) return;

    // Where the tip should go, and how far that is from the root within what the bones allow.
    const Vector3 goal = Lerp(c, target->position(), rigmath::SanitizeWeight(targetPositionWeight));
    Vector3 toGoal = goal - a;
    float dist = toGoal.Length();
    Vector3 dir = dist > kMinLength ? toGoal / dist : (c - a).Normalized();
    if (dir.SqrLength() == 0) dir = (b - a) / upper;
    const float reach = std::clamp(dist, std::fabs(upper - lower), upper + lower);

    // The direction, perpendicular to the limb's line, in which the mid joint sits.
    Vector3 bend = rigmath::Perpendicular(b - a, dir).Normalized();
    const float hw = hint ? rigmath::SanitizeWeight(hintWeight) : 0;
    if (hw > 0) {
        Vector3 towardHint = rigmath::Perpendicular(hint->position() - a, dir).Normalized();
        if (towardHint.SqrLength() > 0) bend = bend.SqrLength() > 0 ? TurnAbout(dir, bend, towardHint, hw) : towardHint;
    }
    if (bend.SqrLength() == 0) bend = rigmath::Perpendicular(midIn * Vector3::Forward(), dir).Normalized();
    if (bend.SqrLength() == 0) bend = rigmath::AnyPerpendicular(dir);

    // Triangle root-mid-tip with sides upper, lower and reach.
    const float along = (upper * upper - lower * lower + reach * reach) / (2 * reach);
    const float across = std::sqrt(std::max(upper * upper - along * along, 0.0f));
    const Vector3 midGoal = a + dir * along + bend * across;
    const Vector3 tipGoal = a + dir * reach;

    root->SetRotation(rigmath::ShortestArc(b - a, midGoal - a) * rootIn);
    const Vector3 midNow = mid->position();
    mid->SetRotation(rigmath::ShortestArc(tip->positionUncached() - midNow, tipGoal - midNow) * mid->rotation());
    const float rw = rigmath::SanitizeWeight(targetRotationWeight);
    if (rw > 0) tip->SetRotation(Quaternion::Slerp(tip->rotationUncached(), target->rotation(), rw));

    if (effectiveWeight < 1) {
        const Quaternion rootOut = root->rotation(), midOut = mid->rotationUncached(), tipOut = tip->rotationUncached();
        root->SetRotation(Quaternion::Slerp(rootIn, rootOut, effectiveWeight));
        mid->SetRotation(Quaternion::Slerp(midIn, midOut, effectiveWeight));
        tip->SetRotation(Quaternion::Slerp(tipIn, tipOut, effectiveWeight));
    }
}

void TwoBoneIKConstraint::Reflect(Reflector<TwoBoneIKConstraint>& r) {
    r.Field("weight", &TwoBoneIKConstraint::weight)
        .Field("root", &TwoBoneIKConstraint::root)
        .Field("mid", &TwoBoneIKConstraint::mid)
        .Field("tip", &TwoBoneIKConstraint::tip)
        .Field("target", &TwoBoneIKConstraint::target)
        .Field("hint", &TwoBoneIKConstraint::hint)
        .Field("targetPositionWeight", &TwoBoneIKConstraint::targetPositionWeight)
        .Field("targetRotationWeight", &TwoBoneIKConstraint::targetRotationWeight)
        .Field("hintWeight", &TwoBoneIKConstraint::hintWeight);
}

}  // namespace engine
