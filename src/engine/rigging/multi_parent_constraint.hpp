#pragma once
// Moves and turns the constrained object as if it were a child of a weighted set of sources.
// With maintainOffset each source keeps the pose the object had relative to it at the first
// evaluation; without it the object takes the sources' own poses.
#include <vector>

#include "engine/core/quaternion.hpp"
#include "engine/core/vector.hpp"
#include "engine/rigging/rig_constraint.hpp"

namespace engine {

class MultiParentConstraint : public RigConstraint {
public:
    static constexpr const char* kTypeName = "MultiParentConstraint";
    static constexpr const char* kDescription = "Moves a bone as if parented to weighted targets.";

    Transform* constrainedObject = nullptr;  // none: this component's own transform
    std::vector<WeightedTransform> sources;
    bool maintainOffset = true;
    bool constrainPosition = true;
    bool constrainRotation = true;

    void Solve(float effectiveWeight) override;
    void CollectDriven(std::vector<Transform*>& out) const override;
    void CollectReferenced(std::vector<Transform*>& out) const override;
    void ResetOffsets() override { offsets_.clear(); }

    static void Reflect(Reflector<MultiParentConstraint>& r);

private:
    struct Offset {
        Vector3 position;
        Quaternion rotation;
    };
    Transform& Constrained() const;
    void CaptureOffsets(const Transform& object);
    std::vector<Offset> offsets_;  // parallel to sources, captured at the first evaluation
};

}  // namespace engine
