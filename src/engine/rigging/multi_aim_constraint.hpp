#pragma once
// Turns the constrained object so that its aim axis points at a weighted set of sources (a head
// looking at a point). With worldUpType None the object turns by the smallest rotation that
// aims it; otherwise its up axis also leans as close as it can to a world-up direction.
// limitAngle caps how far, in degrees, the aim may turn the object away from its input pose.
#include <span>
#include <vector>

#include "engine/core/vector.hpp"
#include "engine/rigging/rig_constraint.hpp"
#include "engine/scene/field_type.hpp"

namespace engine {

enum class WorldUpType { None, Vector, ObjectUp };
std::span<const EnumEntry> EnumEntries(WorldUpType*);

class MultiAimConstraint : public RigConstraint {
public:
    static constexpr const char* kTypeName = "MultiAimConstraint";
    static constexpr const char* kDescription = "Turns a bone to aim at weighted targets, within limits in degrees.";

    Transform* constrainedObject = nullptr;  // none: this component's own transform
    std::vector<WeightedTransform> sources;
    Vector3 aimAxis = Vector3::Forward();  // in the object's local frame
    Vector3 upAxis = Vector3::Up();        // in the object's local frame
    WorldUpType worldUpType = WorldUpType::None;
    Vector3 worldUpVector = Vector3::Up();  // world direction, or local to worldUpObject
    Transform* worldUpObject = nullptr;
    float limitAngle = 180;

    void Solve(float effectiveWeight) override;
    void CollectDriven(std::vector<Transform*>& out) const override;
    void CollectReferenced(std::vector<Transform*>& out) const override;

    static void Reflect(Reflector<MultiAimConstraint>& r);

private:
    Transform& Constrained() const;
};

}  // namespace engine
