/*
 * Gathers the constraints below each rig and evaluates them so that results do not pile up from
 * frame to frame. Evaluate refreshes the cached constraint list if needed, puts driven bones back
 * to their input pose, solves in order, then records what was written. The next evaluation
 * compares against that record to tell the rig's own pose from one set by another writer.
 * Disabling the builder undoes the poses through the same record.
 */
#include "engine/rigging/rig.hpp"

#include <algorithm>
#include <utility>

#include "engine/rigging/rig_constraint.hpp"
#include "engine/rigging/rig_math.hpp"
#include "engine/rigging/rig_system.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"

namespace engine {

namespace {
// Depth-first below a rig; a nested rig keeps its own constraints.
void CollectBelow(const SceneObject& object, bool isRigObject, std::vector<RigConstraint*>& out) {
    if (!object.activeInHierarchy()) return;
    if (!isRigObject && object.GetComponent<Rig>()) return;
    for (const auto& c : object.components())
        if (auto* rc = dynamic_cast<RigConstraint*>(c.get()); rc && rc->isActiveAndEnabled()) out.push_back(rc);
    for (const Transform* child : object.transform().children()) CollectBelow(child->sceneObject(), false, out);
}
}  // namespace

// Passing true lets the walk start on this object, whose own Rig would otherwise end it at once.
void Rig::CollectConstraints(std::vector<RigConstraint*>& out) const { CollectBelow(sceneObject(), true, out); }

void RigBuilder::OnEnable() { world().system<RigSystem>().Add(*this); }

void RigBuilder::OnDisable() {
    if (RigSystem* s = world().findSystem<RigSystem>()) s->Remove(*this);
    RestoreInputPose();
}

bool RigBuilder::NeedsGather() const {
    if (!gathered_ || gatheredVersion_ != world().structureVersion()) return true;
    if (gatheredLayers_.size() != layers.size()) return true;
    // Compared entry by entry, because editing layers need not change the world's structure
    // version.
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (gatheredLayers_[i].rig != layers[i].rig || gatheredLayers_[i].active != layers[i].active) return true;
    return false;
}

void RigBuilder::Gather() {
    rigs_.clear();
    if (layers.empty()) {
        sceneObject().GetComponentsInChildren<Rig>(rigs_);
    } else {
        for (const RigLayer& l : layers)
            if (l.active && l.rig && l.rig->isActiveAndEnabled()) rigs_.push_back(l.rig);
    }
    constraints_.clear();
    constraintRig_.clear();
    for (std::size_t r = 0; r < rigs_.size(); ++r) {
        if (!rigs_[r]->isActiveAndEnabled()) continue;
        rigs_[r]->CollectConstraints(constraints_);
        // Fills only the newly appended slots: if rig 0 adds two constraints and rig 1 adds three,
        // the list becomes 0, 0, 1, 1, 1.
        constraintRig_.resize(constraints_.size(), r);
    }
    gathered_ = true;
    // Stays set until Evaluate takes it, since IsolatedRoot may gather earlier in the frame and
    // leave the poses unmatched.
    freshGather_ = true;
    gatheredVersion_ = world().structureVersion();
    gatheredLayers_.assign(layers.begin(), layers.end());
}

const Transform* RigBuilder::IsolatedRoot() {
    if (NeedsGather()) Gather();
    referencedScratch_.clear();
    for (RigConstraint* c : constraints_) c->CollectReferenced(referencedScratch_);
    // Bones still held from the last evaluation count too: Evaluate may write them back even if no
    // constraint names them now.
    for (const DrivenPose& p : poses_)
        if (p.handle.Get()) referencedScratch_.push_back(p.transform);
    return isolation_.RootOf(transform(), referencedScratch_, world().structureVersion());
}

bool RigBuilder::CollectDriven() {
    drivenScratch_.clear();
    for (RigConstraint* c : constraints_) c->CollectDriven(drivenScratch_);
    // The comparison includes order and duplicates. The swap keeps both buffers' capacity for
    // later frames.
    if (drivenScratch_ == driven_) return false;
    driven_.swap(drivenScratch_);
    return true;
}

void RigBuilder::MatchPoses() {
    posesMatched_ = true;
    ++evaluation_;
    // Stamps the entry of each driven bone with this evaluation's number; an entry with an older
    // stamp is no longer driven.
    for (Transform* t : driven_) PoseOf(*t).seen = evaluation_;
    // Bones no constraint drives any more go back to their input pose and are forgotten.
    for (DrivenPose& p : poses_)
        if (p.seen != evaluation_) Restore(p);
    poses_.erase(std::remove_if(poses_.begin(), poses_.end(), [this](const DrivenPose& p) { return p.seen != evaluation_; }),
                 poses_.end());
}

RigBuilder::DrivenPose& RigBuilder::PoseOf(Transform& t) {
    for (DrivenPose& p : poses_)
        if (p.transform == &t) return p;
    DrivenPose& p = poses_.emplace_back();
    p.transform = &t;
    // Lets later steps check that the object still exists before they follow the raw transform
    // pointer.
    p.handle = t.sceneObject().handle();
    return p;
}

void RigBuilder::Restore(DrivenPose& pose) {
    // Only bones that still hold what the rig wrote go back: a new pose from another writer
    // (an animator, a script) becomes the input instead.
    if (!pose.written || !pose.handle.Get()) return;
    Transform& t = *pose.transform;
    // If the input x was 1 and the rig wrote 3, a bone still at 3 returns to 1; one found at 4 was
    // moved by someone else and keeps 4. A change to either position or rotation is enough to keep
    // the new pose.
    if (t.localPosition() == pose.writtenPosition && t.localRotation() == pose.writtenRotation)
        t.SetLocalPositionAndRotation(pose.inputPosition, pose.inputRotation);
    pose.written = false;
}

void RigBuilder::Evaluate() {
    if (NeedsGather()) Gather();
    const bool regathered = std::exchange(freshGather_, false);
    // CollectDriven comes first so that short-circuiting cannot skip it and driven_ is refreshed
    // at every evaluation.
    if (CollectDriven() || regathered || !posesMatched_) MatchPoses();

    for (DrivenPose& p : poses_) {
        Restore(p);
        p.inputPosition = p.transform->localPosition();
        p.inputRotation = p.transform->localRotation();
    }
    for (std::size_t i = 0; i < constraints_.size(); ++i) {
        // A rig weight of 0.5 and a constraint weight of 0.5 solve at 0.25. A zero product skips
        // the solve, as Solve expects a weight above 0.
        const float w = rigmath::SanitizeWeight(rigs_[constraintRig_[i]]->weight) *
                        rigmath::SanitizeWeight(constraints_[i]->weight);
        if (w > 0) constraints_[i]->Solve(w);
    }
    // Read back after all the solves, so a bone moved by several constraints records its final
    // pose.
    for (DrivenPose& p : poses_) {
        p.writtenPosition = p.transform->localPosition();
        p.writtenRotation = p.transform->localRotation();
        p.written = true;
    }
}

void RigBuilder::RestoreInputPose() {
    for (DrivenPose& p : poses_) Restore(p);
    poses_.clear();
    // driven_ is kept, so CollectDriven may report no change after re-enabling; this flag forces
    // the emptied poses_ to be rebuilt.
    posesMatched_ = false;
}

}  // namespace engine
