#pragma once
// Joints between the rigid body on the joint's own object and `connectedBody` (or the world
// when it is null). The pose the two bodies have when the joint is first built is its rest pose.
// Collisions between the joined bodies are ignored unless enableCollision is set.
#include "engine/core/quaternion.hpp"
#include "engine/core/vector.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

class Rigidbody;
class PhysicsWorld;
namespace physics_detail {
struct JointRecord;
}

class Joint : public Component {
public:
    Rigidbody* connectedBody = nullptr;
    Vector3 anchor;  // in the joint object's local frame
    bool enableCollision = false;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    physics_detail::JointRecord* record_ = nullptr;
    // The rest pose: this object's pose relative to the connected body's object (or the world),
    // taken when the joint first went live or was built; it survives disabling.
    bool restCaptured_ = false;
    const Rigidbody* restConnected_ = nullptr;
    Vector3 restPosition_;
    Quaternion restRotation_;
};

// A ball joint with limits: twist about `axis` between lowTwistLimit and highTwistLimit, swing
// about `swingAxis` up to ±swing1Limit and about axis × swingAxis up to ±swing2Limit (degrees;
// the axes are local to the joint's object).
class CharacterJoint : public Joint {
public:
    static constexpr const char* kTypeName = "CharacterJoint";
    static constexpr const char* kDescription = "A ball joint with swing and twist limits in degrees, for ragdoll limbs.";
    Vector3 axis{1, 0, 0};
    Vector3 swingAxis{0, 1, 0};
    float lowTwistLimit = -20;
    float highTwistLimit = 70;
    float swing1Limit = 40;
    float swing2Limit = 40;
    static void Reflect(Reflector<CharacterJoint>& r);
};

// Holds the two bodies in their rest pose relative to each other.
class FixedJoint : public Joint {
public:
    static constexpr const char* kTypeName = "FixedJoint";
    static constexpr const char* kDescription = "Holds two rigid bodies together rigidly.";
    static void Reflect(Reflector<FixedJoint>& r);
};

}  // namespace engine
