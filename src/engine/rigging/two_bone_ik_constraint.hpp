#pragma once
// Analytic two-bone IK (a leg or an arm): turns root and mid so that the tip reaches the target.
// A target within reach is met exactly; one beyond reach leaves the limb straight and pointing
// at it; one closer than the bones allow folds the limb as far as it goes. The limb bends in
// the plane through root, target and hint (with the hint on the side of the knee or elbow);
// without a hint it keeps the plane it is bent in. Only rotations change, so bone lengths stay.
#include <vector>

#include "engine/rigging/rig_constraint.hpp"

namespace engine {

class TwoBoneIKConstraint : public RigConstraint {
public:
    static constexpr const char* kTypeName = "TwoBoneIKConstraint";
    static constexpr const char* kDescription = "Bends a two-bone chain (arm, leg) to reach a target, bending toward a hint.";

    Transform* root = nullptr;
    Transform* mid = nullptr;
    Transform* tip = nullptr;
    Transform* target = nullptr;
    Transform* hint = nullptr;  // optional
    float targetPositionWeight = 1;
    float targetRotationWeight = 1;  // the tip takes the target's world rotation
    float hintWeight = 1;

    void Solve(float effectiveWeight) override;
    void CollectDriven(std::vector<Transform*>& out) const override;
    void CollectReferenced(std::vector<Transform*>& out) const override;

    static void Reflect(Reflector<TwoBoneIKConstraint>& r);
};

}  // namespace engine
