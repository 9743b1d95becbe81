#pragma once
// Turns the constrained object with a weighted set of sources. With maintainOffset each source
// keeps the rotation the object had relative to it at the first evaluation.
#include <vector>

#include "engine/core/quaternion.hpp"
#include "engine/rigging/rig_constraint.hpp"

namespace engine {

class MultiRotationConstraint : public RigConstraint {
public:
    static constexpr const char* kTypeName = "MultiRotationConstraint";
    static constexpr const char* kDescription = "Rotates a bone as weighted targets are rotated.";

    Transform* constrainedObject = nullptr;  // none: this component's own transform
    std::vector<WeightedTransform> sources;
    bool maintainOffset = true;

    void Solve(float effectiveWeight) override;
    void CollectDriven(std::vector<Transform*>& out) const override;
    void CollectReferenced(std::vector<Transform*>& out) const override;
    void ResetOffsets() override { offsets_.clear(); }

    static void Reflect(Reflector<MultiRotationConstraint>& r);

private:
    Transform& Constrained() const;
    std::vector<Quaternion> offsets_;  // parallel to sources
};

}  // namespace engine
