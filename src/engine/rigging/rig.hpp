#pragma once
// A rig groups constraints under one weight: every RigConstraint on the rig's object and its
// active descendants, in hierarchy order (parents before children, components in order).
// A RigBuilder on a character evaluates its rigs once per frame, after the frame steps and
// before the after-frame steps, through the RigSystem.
#include <cstdint>
#include <vector>

#include "engine/core/quaternion.hpp"
#include "engine/core/vector.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/object_handle.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

class RigConstraint;

class Rig : public Component {
public:
    static constexpr const char* kTypeName = "Rig";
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

    // Evaluated in order. Empty: every rig on this object and its active descendants.
    std::vector<RigLayer> layers;

    // Poses the bones: restores each driven bone to its input pose (the pose it had before the
    // rig last wrote it, or whatever another writer set since), then solves every constraint.
    void Evaluate();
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
    void Gather();
    DrivenPose& PoseOf(Transform& t);
    void Restore(DrivenPose& pose);

    // Reused every frame; they grow only when the rig grows.
    std::vector<Rig*> rigs_;
    std::vector<RigConstraint*> constraints_;
    std::vector<float> rigWeights_;  // per constraint, the weight of its rig
    std::vector<Transform*> driven_;
    std::vector<DrivenPose> poses_;
    std::uint64_t evaluation_ = 0;
};

}  // namespace engine
