#pragma once
// Base of the rig's constraints. A constraint is a component that moves plain transforms (the
// bones it names) towards a goal read from other transforms, once per frame, when its rig is
// evaluated. `weight` blends from the pose the bones had before the constraint (0) to the full
// result (1).
#include <vector>

#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

class Transform;

// A source transform with its share of the result.
struct WeightedTransform {
    static constexpr const char* kTypeName = "WeightedTransform";
    Transform* transform = nullptr;
    float weight = 1;
    static void Reflect(Reflector<WeightedTransform>& r) {
        r.Field("transform", &WeightedTransform::transform).Field("weight", &WeightedTransform::weight);
    }
};

class RigConstraint : public Component {
public:
    float weight = 1;

    // Applies the constraint with an effective weight in (0, 1].
    virtual void Solve(float effectiveWeight) = 0;
    // Adds the transforms this constraint writes; the rig restores them to their input pose
    // before each evaluation so that partial weights never accumulate over frames.
    virtual void CollectDriven(std::vector<Transform*>& out) const = 0;
    // Adds every transform the constraint reads or writes (the driven ones, sources, targets,
    // hints). Rigs whose constraints stay inside their own hierarchies are evaluated in parallel.
    virtual void CollectReferenced(std::vector<Transform*>& out) const = 0;
    // Forgets offsets captured at the first evaluation; the next evaluation captures anew.
    virtual void ResetOffsets() {}
};

}  // namespace engine
