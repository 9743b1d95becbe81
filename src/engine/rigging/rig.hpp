#pragma once
// A rig groups constraints under one weight: every RigConstraint on the rig's object and its
// active descendants, in hierarchy order (parents before children, components in order).
// A RigBuilder on a character evaluates its rigs once per frame, after the frame steps and
// before the after-frame steps, through the RigSystem.
#include <cstdint>
#include <vector>

#include "engine/core/quaternion.hpp"
#include "engine/core/vector.hpp"
#include "engine/rigging/hierarchy_isolation.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/object_handle.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

class RigConstraint;

class Rig : public Component {
public:
    static constexpr const char* kTypeName = "Rig";
    static constexpr const char* kDescription = "A set of IK constraints applied together with a weight.";
    float weight = 1;  // multiplies the weight of every constraint of the rig

    // The rig's live constraints in evaluation order, appended to `out`.
    void CollectConstraints(std::vector<RigConstraint*>& out) const;

    static void Reflect(Reflector<Rig>& r) { r.Field("weight", &Rig::weight); }
};

struct RigLayer {
    static constexpr const char* kTypeName = "RigLayer";
    Rig* rig = nullptr;
    bool active = true;
    static void Reflect(Reflector<RigLayer>& r) { r.Field("rig", &RigLayer::rig).Field("active", &RigLayer::active); }
};

class RigBuilder : public Component {
public:
    static constexpr const char* kTypeName = "RigBuilder";
    static constexpr const char* kDescription = "Evaluates its rigs after the frame step, in order.";

    // Evaluated in order. Empty: every rig on this object and its active descendants.
    std::vector<RigLayer> layers;

    // Poses the bones: restores each driven bone to its input pose (the pose it had before the
    // rig last wrote it, or whatever another writer set since), then solves every constraint.
    // The rigs and constraints are looked up again only after the world's structure version or
    // `layers` changed; rig and constraint weights, and the bones each constraint names, are
    // read at every evaluation.
    void Evaluate();
    // Looks the rigs up again if needed and returns the topmost ancestor of this object when
    // every transform the constraints name, and every bone the rig still holds, lies in this
    // object's own hierarchy; null otherwise. Builders under different roots then touch
    // disjoint poses, so they may be evaluated at the same time. Reads the hierarchy only.
    const Transform* IsolatedRoot();
    // Puts every bone the rig wrote back to its input pose and forgets them.
    void RestoreInputPose();

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Reflector<RigBuilder>& r) { r.Field("layers", &RigBuilder::layers); }

private:
    struct DrivenPose {
        Transform* transform = nullptr;
        ObjectHandle handle;
        Vector3 inputPosition, writtenPosition;
        Quaternion inputRotation, writtenRotation;
        bool written = false;
        std::uint64_t seen = 0;
    };
    bool NeedsGather() const;
    void Gather();
    // True when the constraints now drive other bones than at the last evaluation.
    bool CollectDriven();
    void MatchPoses();
    DrivenPose& PoseOf(Transform& t);
    void Restore(DrivenPose& pose);

    // What the last gather found, kept while the world's structure and the layers stay as they
    // were: walking the character's hierarchy every frame costs more than solving the rig.
    // Weights are not part of it; they are read at every evaluation.
    std::vector<Rig*> rigs_;
    std::vector<RigConstraint*> constraints_;
    std::vector<std::size_t> constraintRig_;  // per constraint, the index of its rig in rigs_
    bool gathered_ = false;
    bool freshGather_ = false;  // gathered since the last evaluation
    std::uint64_t gatheredVersion_ = 0;    // the world's structure version at the gather
    std::vector<RigLayer> gatheredLayers_;  // `layers` at the gather
    // The bones the constraints drive. Collected at every evaluation from the cached
    // constraints: a script may point a constraint at other bones without any structural change.
    std::vector<Transform*> driven_;
    std::vector<Transform*> drivenScratch_;
    std::vector<Transform*> referencedScratch_;
    HierarchyIsolation isolation_;
    // Reused every frame; they grow only when the rig grows.
    std::vector<DrivenPose> poses_;
    bool posesMatched_ = false;  // poses_ holds one entry per bone in driven_
    std::uint64_t evaluation_ = 0;
};

}  // namespace engine
